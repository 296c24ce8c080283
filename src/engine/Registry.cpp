/*
 * Looks up operations, commands and dumps by name and runs the stored function, while `Args`
 * converts each JSON argument to the type asked for. Problems with names or arguments surface as
 * `ArgError`. Functions bound through the header reach `wholeArg` for their integers, which
 * combines the parameter type's range with the note's own.
 */
#include "engine/Registry.h"

#include <algorithm>
#include <cfloat>
#include <charconv>

namespace eng {

// The typed readers all fetch through here, so a missing argument is caught in one place. Indexes
// start at 0 but messages count from 1.
const Json& Args::raw(size_t k) const {
    if (k >= v_.size()) throw ArgError("missing argument " + std::to_string(k + 1));
    return v_[k];
}

int64_t Args::i(size_t k) const {
    const Json& j = raw(k);
    if (j.isInt()) return j.asInt();
    if (j.isBool()) return j.asBool() ? 1 : 0;
    // Only a whole real inside int64's range converts; a cast of anything outside it is undefined.
    const double d = j.asDouble();
    // The upper bound is strict because 2^63 itself does not fit, while -2^63 does. The range
    // tests stand before the cast and also stop NaN. 3.0 passes as 3; 3.5 fails the round trip.
    if (j.kind() == Json::Kind::Real && d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
        d == static_cast<double>(static_cast<int64_t>(d)))
        return static_cast<int64_t>(d);
    throw ArgError("argument " + std::to_string(k + 1) + " must be a whole number");
}

int64_t Args::i(size_t k, int64_t lo, int64_t hi, const char* what) const {
    int64_t v = i(k);
    if (v < lo || v > hi)
        throw ArgError(std::string(what) + " must be within " + std::to_string(lo) + ".." +
                       std::to_string(hi));
    return v;
}

namespace detail {
int64_t wholeArg(const Args& a, size_t k, const Param& p, int64_t lo, int64_t hi) {
    // Anything but an integer goes to `byName` as text. Its answer is returned without the range
    // test below, so it must already fit the parameter.
    if (p.byName && !a.raw(k).isInt()) return p.byName(a.s(k));
    const std::string what = p.name ? p.name : "argument " + std::to_string(k + 1);
    // A top asked at call time replaces the fixed one, and neither can exceed the type's: a
    // uint8_t noted as 0 to 300 still stops at 255. If `hiNow` gives -1 for an empty list and the
    // low end is 0, every number is refused.
    const int64_t top = std::min(hi, p.hiNow ? p.hiNow() : p.hi.value_or(hi));
    return a.i(k, std::max(lo, p.lo.value_or(lo)), top, what.c_str());
}
}  // namespace detail

int64_t Param::whole(const Args& a, size_t k) const {
    return detail::wholeArg(a, k, *this, INT64_MIN, INT64_MAX);
}

double Args::f(size_t k) const {
    const Json& j = raw(k);
    if (!j.isNumber()) throw ArgError("argument " + std::to_string(k + 1) + " must be a number");
    // Every real the game keeps is a float: anything beyond one is no sane value, and turning
    // it into one (or into a whole number) would be undefined.
    const double d = j.asDouble();
    // Written as a negated test so that NaN, which fails every comparison, is refused as well.
    if (!(d >= -FLT_MAX && d <= FLT_MAX))
        throw ArgError("argument " + std::to_string(k + 1) + " is out of range");
    return d;
}

bool Args::b(size_t k) const {
    const Json& j = raw(k);
    if (j.isBool()) return j.asBool();
    if (j.isInt() && (j.asInt() == 0 || j.asInt() == 1)) return j.asInt() == 1;
    throw ArgError("argument " + std::to_string(k + 1) + " must be true or false");
}

std::string Args::s(size_t k) const {
    const Json& j = raw(k);
    if (j.isString()) return j.asString();
    // Numbers are accepted as their JSON text, so a name made of digits needs no quotes.
    if (j.isNumber()) return j.dump();
    throw ArgError("argument " + std::to_string(k + 1) + " must be a string");
}

Json Registry::call(const std::string& name, Args& args) const {
    auto it = ops_.find(name);
    if (it == ops_.end()) throw ArgError("unknown operation " + name);
    return it->second(args);
}

void Registry::runCommand(const std::string& name, Args& args) const {
    auto it = commands_.find(name);
    if (it == commands_.end()) throw ArgError("unknown command " + name);
    it->second(args);
}

Json Registry::dumpAll() const {
    Json j = Json::object();
    for (auto& [k, fn] : dumps_) j.set(k, fn());
    return j;
}

Json Registry::dumpPath(const std::string& path) const {
    if (path.empty()) return dumpAll();
    size_t dot = path.find('.');
    // Without a dot, `dot` is npos: this takes the whole path and the loop is skipped. For
    // `InventoryScript.items.treasury` the loop steps through `items`, then `treasury`, and ends
    // when no further dot is found.
    std::string mgr = path.substr(0, dot);
    auto it = dumps_.find(mgr);
    if (it == dumps_.end()) throw ArgError("unknown manager " + mgr);
    Json cur = it->second();
    size_t pos = dot;
    while (pos != std::string::npos) {
        size_t next = path.find('.', pos + 1);
        std::string part =
            path.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        // The child is copied out before `cur` is replaced, since `find` points into `cur` itself.
        Json nextVal;
        if (cur.isObject()) {
            const Json* f = cur.find(part);
            if (!f) throw ArgError("no field " + part + " in " + path.substr(0, pos));
            nextVal = *f;
        } else if (cur.isArray()) {
            size_t idx = 0;
            auto r = std::from_chars(part.data(), part.data() + part.size(), idx);
            // The whole part must be digits and the index in bounds, so an empty part, `-1` and
            // `2x` are all refused.
            if (r.ec != std::errc() || r.ptr != part.data() + part.size() || idx >= cur.size())
                throw ArgError("no element " + part + " in " + path.substr(0, pos));
            nextVal = cur.at(idx);
        } else {
            throw ArgError("no field " + part + " in " + path.substr(0, pos));
        }
        cur = std::move(nextVal);
        pos = next;
    }
    return cur;
}

}  // namespace eng
