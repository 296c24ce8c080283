#pragma once
// What the console can reach: every manager operation by name, every manager's fields as JSON,
// and console commands that a subsystem adds (tap, place, collect, ...).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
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

// What a bound operation's signature cannot say about one of its parameters, built as
//   eng::named("amount")               range errors name it ("amount must be within ..."),
//   ....within(0, 10)                  a whole number's range, narrower than its type's,
//   ....within(0, fn)                  the same with a top asked at each call (an index into a
//                                      list that changes),
//   eng::orElse(true)                  the value when the argument is left out,
//   ....orByName(fn)                   a whole number also given by name (fn throws ArgError for
//                                      an unknown one), as building kinds are.
struct Param {
    const char* name = nullptr;
    std::optional<int64_t> lo, hi;
    Json def;  // null: the argument must be given
    std::function<int64_t(const std::string&)> byName;
    std::function<int64_t()> hiNow;

    Param within(int64_t low, int64_t high) const {
        Param p = *this;
        p.lo = low;
        p.hi = high;
        return p;
    }
    Param within(int64_t low, std::function<int64_t()> high) const {
        Param p = *this;
        p.lo = low;
        p.hiNow = std::move(high);
        return p;
    }
    Param orElse(Json value) const {
        Param p = *this;
        p.def = std::move(value);
        return p;
    }
    Param orByName(std::function<int64_t(const std::string&)> fn) const {
        Param p = *this;
        p.byName = std::move(fn);
        return p;
    }
    // Argument k read as this note says, for a console command that reads its own arguments.
    int64_t whole(const Args& a, size_t k) const;
};
inline Param named(const char* name) {
    Param p;
    p.name = name;
    return p;
}
inline Param orElse(Json value) { return Param().orElse(std::move(value)); }

// An argument of a type the engine does not know (a building, a city): its subsystem
// specialises this with `static T parse(const Args&, size_t& k)`, which reads the arguments
// from k on and leaves k after the last one it used (a building may be named by two numbers).
template <class T>
struct ArgParser {};

namespace detail {
template <class>
inline constexpr bool unparsable = false;
template <class T>
inline constexpr bool isVector = false;
template <class T>
inline constexpr bool isVector<std::vector<T>> = true;
template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// A whole number for a parameter of range [lo, hi] (the type's, narrowed by the note).
int64_t wholeArg(const Args& a, size_t k, const Param& p, int64_t lo, int64_t hi);

// One parameter's value, read from argument k on; k moves past what it used.
template <class T>
decltype(auto) parseValue(const Args& a, size_t& k, const Param& p) {
    if constexpr (std::is_same_v<T, bool>) {
        return a.b(k++);
    } else if constexpr (std::is_integral_v<T>) {
        const auto lo = static_cast<int64_t>(std::numeric_limits<T>::min());
        const auto hi = std::numeric_limits<T>::max() > static_cast<uint64_t>(INT64_MAX)
                            ? INT64_MAX
                            : static_cast<int64_t>(std::numeric_limits<T>::max());
        return static_cast<T>(wholeArg(a, k++, p, lo, hi));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(a.f(k++));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return a.s(k++);
    } else if constexpr (isVector<T>) {
        // The rest of the arguments, each one element.
        T all;
        while (k < a.size()) all.push_back(parseValue<typename T::value_type>(a, k, p));
        return all;
    } else if constexpr (requires(size_t j) { ArgParser<T>::parse(a, j); }) {
        return ArgParser<T>::parse(a, k);
    } else {
        static_assert(unparsable<T>, "the console cannot parse this argument: give it an ArgParser");
    }
}

// The same, or the note's default when the arguments ran out before this parameter.
template <class T>
decltype(auto) parseParam(const Args& a, size_t& k, const Param& p) {
    if (k >= a.size() && !p.def.isNull()) {
        const Args given(std::vector<Json>{p.def});
        size_t j = 0;
        return parseValue<T>(given, j, p);
    }
    return parseValue<T>(a, k, p);
}

template <class T>
using Parsed = decltype(parseParam<std::decay_t<T>>(std::declval<const Args&>(), std::declval<size_t&>(),
                                                    std::declval<const Param&>()));

// What a call returns, as the console prints it: nothing is null, and so is an empty optional.
template <class R>
Json resultJson(R&& r) {
    if constexpr (isOptional<std::decay_t<R>>)
        return r ? Json(*r) : Json();
    else
        return Json(std::forward<R>(r));
}

// The parameter types of a function, a member function or a lambda.
template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Params = std::tuple<P...>;
};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...)> {
    using Params = std::tuple<P...>;
};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const> {
    using Params = std::tuple<P...>;
};
}  // namespace detail

class Registry {
  public:
    using Op = std::function<Json(Args&)>;
    using Command = std::function<void(Args&)>;

    void op(const std::string& name, Op fn) { ops_[name] = std::move(fn); }

    // Binds a member function of manager X as the operation `name`: the console's arguments are
    // parsed as its parameter types (whole numbers range-checked, a building or a city by its
    // ArgParser), it runs on X::r, and what it returns is the call's result. Missing and extra
    // arguments are refused. `params` says, in order, what the signature cannot (names in
    // errors, narrower ranges, defaults, names for numbers).
    template <class X, class R, class... P>
    void bind(const std::string& name, R (X::*fn)(P...), std::initializer_list<Param> params = {}) {
        bindAs<P...>(
            name, [fn](auto&&... v) -> R { return (X::r->*fn)(std::forward<decltype(v)>(v)...); }, params);
    }
    template <class X, class R, class... P>
    void bind(const std::string& name, R (X::*fn)(P...) const, std::initializer_list<Param> params = {}) {
        bindAs<P...>(
            name, [fn](auto&&... v) -> R { return (X::r->*fn)(std::forward<decltype(v)>(v)...); }, params);
    }
    // The same for a function or a lambda, for operations that do a little more than one call.
    template <class F>
    void bind(const std::string& name, F fn, std::initializer_list<Param> params = {}) {
        bindTuple(name, std::move(fn), params, static_cast<typename detail::Signature<F>::Params*>(nullptr));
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
    template <class F, class... P>
    void bindTuple(const std::string& name, F fn, std::initializer_list<Param> params, std::tuple<P...>*) {
        bindAs<P...>(name, std::move(fn), params);
    }
    template <class... P, class F>
    void bindAs(const std::string& name, F fn, std::initializer_list<Param> params) {
        if (params.size() > sizeof...(P))
            throw std::logic_error(name + ": more parameter notes than parameters");
        std::vector<Param> notes(params);
        notes.resize(sizeof...(P));
        op(name, [fn = std::move(fn), notes = std::move(notes)](Args& a) {
            return invoke<P...>(fn, notes, a, std::index_sequence_for<P...>{});
        });
    }
    template <class... P, class F, size_t... I>
    static Json invoke(const F& fn, [[maybe_unused]] const std::vector<Param>& notes, Args& a,
                       std::index_sequence<I...>) {
        size_t k = 0;
        // A braced list parses the arguments in order, each from where the one before stopped.
        std::tuple<detail::Parsed<P>...> parsed{detail::parseParam<std::decay_t<P>>(a, k, notes[I])...};
        if (k < a.size())
            throw ArgError("takes " + std::to_string(k) + (k == 1 ? " argument, not " : " arguments, not ") +
                           std::to_string(a.size()));
        if constexpr (std::is_void_v<decltype(std::apply(fn, std::move(parsed)))>) {
            std::apply(fn, std::move(parsed));
            return Json();
        } else {
            return detail::resultJson(std::apply(fn, std::move(parsed)));
        }
    }

    std::map<std::string, Op> ops_;
    std::map<std::string, std::function<Json()>> dumps_;
    std::map<std::string, Command> commands_;
};

}  // namespace eng
