/*
 * Builds Json values from text, prints them back and gives access to their members. Json::parse
 * runs the recursive Parser over the text and hands over the tree only when all of it was read;
 * dumpTo walks a tree and appends compact text to one string. Both rely on formatReal and
 * parseReal, which use std::to_chars and std::from_chars where the library has them for floating
 * point, and shortestReal and strtod otherwise. Objects keep their members in a sequence searched
 * from the front, so they print in the order in which they were added.
 */
#include "engine/Json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

// Shortest text that reads back as the same number, in fixed or scientific form, whichever is
// shorter (fixed on a tie): what std::to_chars prints, for standard libraries without it (the
// browser build's), so both builds print every number alike. Tests hold it to std::to_chars.
template <class T>
static char* portableShortest(char* buf, size_t n, T v) {
    char sci[48];
    // Tries one significant digit, then two, and stops at the first text that reads back equal; 17
    // are enough for any finite double. A float is read back with strtof, so 0.1f stops at 1e-01
    // and does not need the digits of its double value, 0.10000000149011612.
    int digits = 1;
    for (; digits <= 17; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(v));
        T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(sci, nullptr))
                                            : static_cast<T>(std::strtod(sci, nullptr));
        if (back == v) break;
    }
    // sci is [-]d[.ddd]e[+-]XX: take the digits and the exponent apart.
    std::string text(sci);
    bool neg = text[0] == '-';
    if (neg) text.erase(0, 1);
    size_t e = text.find('e');
    std::string mant = text.substr(0, e);
    int exp10 = std::atoi(text.c_str() + e + 1);
    std::string ds;
    for (char c : mant)
        if (c != '.') ds.push_back(c);
    while (ds.size() > 1 && ds.back() == '0') ds.pop_back();
    std::string s1 = ds.substr(0, 1);
    if (ds.size() > 1) s1 += "." + ds.substr(1);
    char ex[16];
    // The exponent gets a sign and at least two digits, as std::to_chars writes it: e+05, e-07,
    // e+100.
    std::snprintf(ex, sizeof ex, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
    s1 += ex;
    std::string fixed;
    // 12.5 arrives as 1.25e+01: ds is 125 and point is 2, which splits it into 12.5 below. 0.00123
    // has ds 123 and point -2, so two zeros go between "0." and the digits.
    int point = exp10 + 1;  // digits before the decimal point
    if (point <= 0) {
        fixed = "0." + std::string(static_cast<size_t>(-point), '0') + ds;
    } else if (static_cast<size_t>(point) >= ds.size()) {
        // A whole number: of the texts of that length, the exact value is the closest one.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
        fixed = whole;
    } else {
        fixed = ds.substr(0, static_cast<size_t>(point)) + "." + ds.substr(static_cast<size_t>(point));
    }
    // 0.001 and 1e-03 are equally long, so the fixed form wins; 0.0001 loses to 1e-04, and 100000
    // to 1e+05.
    std::string out = (neg ? "-" : "") + (fixed.size() <= s1.size() ? fixed : s1);
    size_t len = std::min(out.size(), n);
    // No terminating zero is written; the text ends at the returned pointer, as with
    // std::to_chars.
    std::memcpy(buf, out.data(), len);
    return buf + len;
}

char* shortestReal(char* buf, size_t n, double v) { return portableShortest(buf, n, v); }
char* shortestReal(char* buf, size_t n, float v) { return portableShortest(buf, n, v); }

namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
template <class T>
char* formatReal(char* buf, size_t n, T v) {
    return std::to_chars(buf, buf + n, v).ptr;
}
bool parseReal(std::string_view s, double& d) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
#else
template <class T>
char* formatReal(char* buf, size_t n, T v) {
    return shortestReal(buf, n, v);
}
bool parseReal(std::string_view s, double& d) {
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy. errno
    // is cleared first because strtod sets it on a range error but never resets it.
    std::string z(s);
    char* end = nullptr;
    errno = 0;
    d = std::strtod(z.c_str(), &end);
    return !z.empty() && errno != ERANGE && end == z.c_str() + z.size();
}
#endif

}  // namespace

// Goes through the float's shortest text, so 0.1f is stored as the double 0.1 and prints as 0.1; a
// plain conversion would give 0.10000000149011612.
Json::Json(float v) : kind_(Kind::Real) {
    char buf[48];
    char* end = formatReal(buf, sizeof buf, v);
    double d = 0;
    parseReal(std::string_view(buf, static_cast<size_t>(end - buf)), d);
    d_ = d;
}

// Drops the fraction of a Real, so 2.9 gives 2 and -2.9 gives -2. Reals out of range are clamped
// to the nearer end, and null, strings, arrays and objects give 0.
int64_t Json::asInt() const {
    if (kind_ == Kind::Int) return i_;
    if (kind_ == Kind::Real) {
        // Outside int64's range (or not a number) the cast itself would be undefined.
        if (!(d_ > -9223372036854775808.0)) return d_ < 0 ? INT64_MIN : 0;
        // INT64_MAX has no exact double, so the bound is 2 to the power 63, the first value too
        // large.
        if (!(d_ < 9223372036854775808.0)) return INT64_MAX;
        return static_cast<int64_t>(d_);
    }
    if (kind_ == Kind::Bool) return b_ ? 1 : 0;
    return 0;
}

void Json::push(Json v) {
    if (kind_ != Kind::Array) {
        *this = array();
    }
    arr_.push_back(std::move(v));
}

size_t Json::size() const {
    return kind_ == Kind::Array ? arr_.size() : (kind_ == Kind::Object ? obj_.size() : 0);
}

const Json& Json::at(size_t i) const { return arr_.at(i); }
Json& Json::at(size_t i) { return arr_.at(i); }

// Keys stay unique: an existing member gets the new value and keeps its place, a new one goes to
// the end. On anything but an object the old value is discarded first.
Json& Json::set(std::string_view key, Json v) {
    if (kind_ != Kind::Object) {
        *this = object();
    }
    for (auto& kv : obj_) {
        if (kv.first == key) {
            kv.second = std::move(v);
            return kv.second;
        }
    }
    obj_.emplace_back(std::string(key), std::move(v));
    return obj_.back().second;
}

const Json* Json::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (auto& kv : obj_)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

Json* Json::find(std::string_view key) {
    if (kind_ != Kind::Object) return nullptr;
    for (auto& kv : obj_)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

// A missing key, or a value that is no object, gives a shared null, so lookups can be chained
// without checks. A stored null looks the same; find tells the two apart.
const Json& Json::operator[](std::string_view key) const {
    static const Json null;
    const Json* j = find(key);
    return j ? *j : null;
}

void appendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    // The bytes are taken as unsigned. Where char is signed, those of UTF-8 characters from 0x80
    // up would otherwise count as below 0x20 and be escaped instead of copied.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void Json::dumpTo(std::string& out) const {
    switch (kind_) {
        case Kind::Null:
            out += "null";
            break;
        case Kind::Bool:
            out += b_ ? "true" : "false";
            break;
        case Kind::Int: {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, i_);
            out.append(buf, r.ptr);
            break;
        }
        case Kind::Real: {
            // JSON has no spelling for infinity or NaN, so they are written as null and read back
            // as null.
            if (!std::isfinite(d_)) {
                out += "null";
                break;
            }
            // Whole numbers below 1e15 print as plain integers: 100000.0 gives 100000 where
            // formatReal would give 1e+05. Parsed again they become Int, which operator== still
            // treats as equal.
            if (d_ == std::floor(d_) && std::fabs(d_) < 1e15) {
                char buf[32];
                auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d_));
                out.append(buf, r.ptr);
                break;
            }
            char buf[48];
            out.append(buf, formatReal(buf, sizeof buf, d_));
            break;
        }
        case Kind::String:
            appendQuoted(out, s_);
            break;
        case Kind::Array: {
            out.push_back('[');
            for (size_t i = 0; i < arr_.size(); ++i) {
                if (i) out.push_back(',');
                arr_[i].dumpTo(out);
            }
            out.push_back(']');
            break;
        }
        case Kind::Object: {
            out.push_back('{');
            for (size_t i = 0; i < obj_.size(); ++i) {
                if (i) out.push_back(',');
                appendQuoted(out, obj_[i].first);
                out.push_back(':');
                obj_[i].second.dumpTo(out);
            }
            out.push_back('}');
            break;
        }
    }
}

std::string Json::dump() const {
    std::string s;
    dumpTo(s);
    return s;
}

bool Json::operator==(const Json& o) const {
    // Int and Real compare by value, so 3 equals 3.0. Two Ints are compared as integers because
    // doubles cannot tell 9007199254740993 from 9007199254740992.
    if (isNumber() && o.isNumber()) {
        if (kind_ == Kind::Int && o.kind_ == Kind::Int) return i_ == o.i_;
        return asDouble() == o.asDouble();
    }
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return b_ == o.b_;
        case Kind::String:
            return s_ == o.s_;
        case Kind::Array:
            return arr_ == o.arr_;
        case Kind::Object:
            // Members are compared in sequence, so the same members in another order make a
            // different object.
            return obj_ == o.obj_;
        default:
            return false;
    }
}

namespace {

// Recursive descent over t with a single position p. A method that fails returns false, and that
// ends the whole parse, so p, depth and half-filled outputs need not be put back.
struct Parser {
    std::string_view t;
    size_t p = 0;
    int depth = 0;
    std::string err;

    void ws() {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\n' || t[p] == '\r')) ++p;
    }
    bool fail(const char* m) {
        if (err.empty()) err = std::string(m) + " at offset " + std::to_string(p);
        return false;
    }

    // U+20AC takes the three-byte branch: 0x20AC >> 12 is 2, giving E2, and the next two groups of
    // six bits, 0x02 and 0x2C, give 82 and AC.
    static void utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    bool hex4(uint32_t& v) {
        if (p + 4 > t.size()) return fail("short \\u escape");
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = t[p++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return fail("bad \\u escape");
        }
        return true;
    }

    // Starts on the opening quote and ends just after the closing one. Bytes from 0x20 up are
    // copied without a check that they form valid UTF-8.
    bool str(std::string& out) {
        if (p >= t.size() || t[p] != '"') return fail("expected string");
        ++p;
        while (p < t.size()) {
            char c = t[p++];
            if (c == '"') return true;
            if (c == '\\') {
                if (p >= t.size()) return fail("bad escape");
                char e = t[p++];
                switch (e) {
                    case '"':
                        out.push_back('"');
                        break;
                    case '\\':
                        out.push_back('\\');
                        break;
                    case '/':
                        out.push_back('/');
                        break;
                    case 'b':
                        out.push_back('\b');
                        break;
                    case 'f':
                        out.push_back('\f');
                        break;
                    case 'n':
                        out.push_back('\n');
                        break;
                    case 'r':
                        out.push_back('\r');
                        break;
                    case 't':
                        out.push_back('\t');
                        break;
                    case 'u': {
                        uint32_t cp = 0;
                        if (!hex4(cp)) return false;
                        if (cp >= 0xD800 && cp < 0xDC00 && p + 6 <= t.size() && t[p] == '\\' &&
                            t[p + 1] == 'u') {
                            p += 2;
                            uint32_t lo = 0;
                            if (!hex4(lo)) return false;
                            if (lo >= 0xDC00 && lo < 0xE000)
                                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                            else
                                cp = 0xFFFD;
                        } else if (cp >= 0xD800 && cp < 0xE000) {
                            // A surrogate on its own is no character and has no valid UTF-8 form,
                            // so U+FFFD stands in.
                            cp = 0xFFFD;
                        }
                        utf8(out, cp);
                        break;
                    }
                    default:
                        return fail("bad escape");
                }
            } else if (static_cast<unsigned char>(c) < 0x20) {
                return fail("control character in string");
            } else {
                out.push_back(c);
            }
        }
        return fail("unterminated string");
    }

    bool value(Json& out) {
        // The limit keeps deeply nested text from exhausting the stack. Scalars count as a level
        // too: a number inside 199 arrays is level 200 and passes, inside 200 arrays it fails.
        if (++depth > 200) return fail("nesting too deep");
        ws();
        if (p >= t.size()) return fail("unexpected end");
        char c = t[p];
        bool ok = true;
        if (c == '{') {
            ++p;
            out = Json::object();
            ws();
            // The empty object is settled here, so the loop can demand a key each time round:
            // {"a":1,} ends in "expected string". Arrays work alike, and [1,] fails because value
            // finds ']' after the comma.
            if (p < t.size() && t[p] == '}') {
                ++p;
            } else {
                while (true) {
                    ws();
                    std::string k;
                    if (!str(k)) {
                        ok = false;
                        break;
                    }
                    ws();
                    if (p >= t.size() || t[p] != ':') {
                        ok = fail("expected ':'");
                        break;
                    }
                    ++p;
                    Json v;
                    if (!value(v)) {
                        ok = false;
                        break;
                    }
                    out.set(k, std::move(v));
                    ws();
                    if (p < t.size() && t[p] == ',') {
                        ++p;
                        continue;
                    }
                    if (p < t.size() && t[p] == '}') {
                        ++p;
                        break;
                    }
                    ok = fail("expected ',' or '}'");
                    break;
                }
            }
        } else if (c == '[') {
            ++p;
            out = Json::array();
            ws();
            if (p < t.size() && t[p] == ']') {
                ++p;
            } else {
                while (true) {
                    Json v;
                    if (!value(v)) {
                        ok = false;
                        break;
                    }
                    out.push(std::move(v));
                    ws();
                    if (p < t.size() && t[p] == ',') {
                        ++p;
                        continue;
                    }
                    if (p < t.size() && t[p] == ']') {
                        ++p;
                        break;
                    }
                    ok = fail("expected ',' or ']'");
                    break;
                }
            }
        } else if (c == '"') {
            std::string s;
            ok = str(s);
            out = Json(std::move(s));
        } else if (t.substr(p, 4) == "true") {
            // The character after the word is not checked here; truex fails in the caller, which
            // finds x where a comma, a closing bracket or the end should be.
            p += 4;
            out = Json(true);
        } else if (t.substr(p, 5) == "false") {
            p += 5;
            out = Json(false);
        } else if (t.substr(p, 4) == "null") {
            p += 4;
            out = Json();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // Takes the longest run of characters that can occur in a number and leaves the
            // grammar to the conversions below, so 1-2 is collected whole and refused as a bad
            // number.
            size_t s = p;
            bool real = false;
            if (t[p] == '-') ++p;
            while (p < t.size() && ((t[p] >= '0' && t[p] <= '9') || t[p] == '.' || t[p] == 'e' ||
                                    t[p] == 'E' || t[p] == '+' || t[p] == '-')) {
                if (t[p] == '.' || t[p] == 'e' || t[p] == 'E') real = true;
                ++p;
            }
            std::string_view num = t.substr(s, p - s);
            if (!real) {
                // Integers stay exact as Int. One too large for 64 bits, such as
                // 9223372036854775808, fails here and is tried as a Real.
                long long v = 0;
                auto r = std::from_chars(num.data(), num.data() + num.size(), v);
                if (r.ec == std::errc() && r.ptr == num.data() + num.size())
                    out = Json(v);
                else
                    real = true;
            }
            if (real) {
                double d = 0;
                if (!parseReal(num, d))
                    ok = fail("bad number");
                else
                    out = Json(d);
            }
        } else {
            ok = fail("unexpected character");
        }
        --depth;
        return ok;
    }
};

}  // namespace

bool Json::parse(std::string_view text, Json& out, std::string* error) {
    Parser ps;
    ps.t = text;
    Json v;
    bool ok = ps.value(v);
    if (ok) {
        ps.ws();
        // A second value after the first is an error: the text "1 2" fails at offset 2.
        if (ps.p != text.size()) ok = ps.fail("trailing characters");
    }
    if (!ok) {
        if (error) *error = ps.err;
        return false;
    }
    // out is assigned only on success, so after a failure the caller still has its old value.
    out = std::move(v);
    return true;
}

}  // namespace eng
