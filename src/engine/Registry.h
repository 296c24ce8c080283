#pragma once
// What the console can reach: every manager operation by name, every manager's fields as JSON,
// and console commands that a subsystem adds (tap, place, collect, ...).
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace eng {

struct ArgError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Args {
  public:
    Args() = default;
    explicit Args(std::vector<Json> v) : v_(std::move(v)) {}
    size_t size() const { return v_.size(); }
    const Json& raw(size_t i) const;
    // Typed access; a missing or mistyped argument throws ArgError, which the console reports.
    int64_t i(size_t k) const;
    double f(size_t k) const;
    bool b(size_t k) const;
    std::string s(size_t k) const;
    // Optional arguments.
    int64_t i(size_t k, int64_t def) const { return k < v_.size() ? i(k) : def; }
    double f(size_t k, double def) const { return k < v_.size() ? f(k) : def; }
    bool b(size_t k, bool def) const { return k < v_.size() ? b(k) : def; }
    std::string s(size_t k, const std::string& def) const { return k < v_.size() ? s(k) : def; }
    // An integer argument that must fit the range [lo, hi].
    int64_t i(size_t k, int64_t lo, int64_t hi, const char* what) const;

  private:
    std::vector<Json> v_;
};

class Registry {
  public:
    using Op = std::function<Json(Args&)>;
    using Command = std::function<void(Args&)>;

    void op(const std::string& name, Op fn) { ops_[name] = std::move(fn); }
    void dump(const std::string& manager, std::function<Json()> fn) { dumps_[manager] = std::move(fn); }
    void command(const std::string& name, Command fn) { commands_[name] = std::move(fn); }

    bool hasCommand(const std::string& name) const { return commands_.count(name) > 0; }
    // Runs an operation; throws ArgError on unknown names or bad arguments.
    Json call(const std::string& name, Args& args) const;
    void runCommand(const std::string& name, Args& args) const;
    // A manager's fields, or a path into them ("InventoryScript.items.treasury").
    Json dumpPath(const std::string& path) const;
    Json dumpAll() const;

    const std::map<std::string, Op>& ops() const { return ops_; }
    const std::map<std::string, std::function<Json()>>& dumps() const { return dumps_; }
    const std::map<std::string, Command>& commands() const { return commands_; }

  private:
    std::map<std::string, Op> ops_;
    std::map<std::string, std::function<Json()>> dumps_;
    std::map<std::string, Command> commands_;
};

}  // namespace eng
