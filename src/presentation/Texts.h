#pragma once

// Every text the player reads lives in Texts.inc, one named text a line, so it can be found,
// reviewed and translated in one place. A text with values in it marks them {0}, {1}, … and is
// filled with txt::fmt, which refuses at compile time a call whose value count does not match.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace txt {

#define OIKIST_TEXT(name, text) inline constexpr const char* name = text;
#include "presentation/Texts.inc"
#undef OIKIST_TEXT

struct Entry {
    std::string_view name;
    std::string_view text;
};

// The whole table in file order, for the checks in the tests.
inline constexpr Entry all[] = {
#define OIKIST_TEXT(name, text) {#name, name},
#include "presentation/Texts.inc"
#undef OIKIST_TEXT
};

// How many values a text takes: one more than its highest placeholder number, or -1 when a
// brace is left open or holds anything but a number.
constexpr int placeholderCount(std::string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '}') return -1;
        if (text[i] != '{') continue;
        size_t j = i + 1;
        int n = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') n = n * 10 + (text[j++] - '0');
        if (j == i + 1 || j >= text.size() || text[j] != '}') return -1;
        if (n + 1 > count) count = n + 1;
        i = j;
    }
    return count;
}

// Fills the placeholders of a text with the values; a placeholder without a value is left as
// it stands and logged, so a mistake shows on screen instead of losing the rest of the text.
std::string format(std::string_view text, const std::string* values, size_t count);

inline std::string valueText(const std::string& v) { return v; }
inline std::string valueText(std::string_view v) { return std::string(v); }
inline std::string valueText(const char* v) { return v; }
template <class N>
requires(std::is_integral_v<N> && !std::is_same_v<N, char> && !std::is_same_v<N, bool>) std::string
    valueText(N v) {
    return std::to_string(v);
}

template <const char* const& text, class... Values>
std::string fmt(const Values&... values) {
    static_assert(placeholderCount(text) == sizeof...(Values), "the text takes another number of values");
    const std::string filled[] = {std::string(), valueText(values)...};
    return format(text, filled + 1, sizeof...(Values));
}

}  // namespace txt
