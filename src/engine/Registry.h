#pragma once
// What the console can reach: every manager operation by name, every manager's fields as JSON,
// and console commands that a subsystem adds (tap, place, collect, ...).
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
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

namespace detail {
template <class>
inline constexpr bool unparsable = false;

// One console argument as the parameter type of the operation it goes to.
template <class P>
std::decay_t<P> parseArg(const Args& a, size_t k) {
    using T = std::decay_t<P>;
    if constexpr (std::is_same_v<T, bool>) {
        return a.b(k);
    } else if constexpr (std::is_integral_v<T>) {
        const std::string what = "argument " + std::to_string(k + 1);
        const auto lo = static_cast<int64_t>(std::numeric_limits<T>::min());
        const auto hi = std::numeric_limits<T>::max() > static_cast<uint64_t>(INT64_MAX)
                            ? INT64_MAX
                            : static_cast<int64_t>(std::numeric_limits<T>::max());
        return static_cast<T>(a.i(k, lo, hi, what.c_str()));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(a.f(k));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return a.s(k);
    } else {
        static_assert(unparsable<T>, "bind this operation by hand: the console cannot parse an argument");
    }
}

}  // namespace detail

class Registry {
  public:
    using Op = std::function<Json(Args&)>;
    using Command = std::function<void(Args&)>;

    void op(const std::string& name, Op fn) { ops_[name] = std::move(fn); }

    // Binds a member function of manager X as the operation `name`: the console's arguments are
    // parsed as its parameter types (whole numbers range-checked), it runs on X::r, and what it
    // returns is the call's result. Operations taking a building or another record are bound by
    // hand with op().
    template <class X, class R, class... P>
    void bind(const std::string& name, R (X::*fn)(P...)) {
        op(name, [fn](Args& a) { return invoke<X>(fn, a, std::index_sequence_for<P...>{}); });
    }
    template <class X, class R, class... P>
    void bind(const std::string& name, R (X::*fn)(P...) const) {
        op(name, [fn](Args& a) { return invoke<X>(fn, a, std::index_sequence_for<P...>{}); });
    }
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
    template <class X, class F, size_t... K>
    static Json invoke(F fn, Args& a, std::index_sequence<K...>) {
        if (a.size() > sizeof...(K))
            throw ArgError("takes " + std::to_string(sizeof...(K)) + " arguments, not " +
                           std::to_string(a.size()));
        using R = decltype((X::r->*fn)(std::declval<std::decay_t<decltype(argType<K>(fn))>>()...));
        // Arguments are parsed in order (a braced list fixes it) before the call.
        auto call = [&](auto&&... v) -> Json {
            if constexpr (std::is_void_v<R>) {
                (X::r->*fn)(std::forward<decltype(v)>(v)...);
                return Json();
            } else {
                return Json((X::r->*fn)(std::forward<decltype(v)>(v)...));
            }
        };
        return applyParsed<X>(call, fn, a, std::index_sequence<K...>{});
    }
    template <class X, class C, class F, size_t... K>
    static Json applyParsed(C& call, F fn, Args& a, std::index_sequence<K...>) {
        std::tuple<std::decay_t<decltype(argType<K>(fn))>...> parsed{
            detail::parseArg<decltype(argType<K>(fn))>(a, K)...};
        return std::apply(call, std::move(parsed));
    }
    template <size_t K, class X, class R, class... P>
    static auto argType(R (X::*)(P...)) -> std::tuple_element_t<K, std::tuple<P...>>;
    template <size_t K, class X, class R, class... P>
    static auto argType(R (X::*)(P...) const) -> std::tuple_element_t<K, std::tuple<P...>>;

    std::map<std::string, Op> ops_;
    std::map<std::string, std::function<Json()>> dumps_;
    std::map<std::string, Command> commands_;
};

}  // namespace eng
