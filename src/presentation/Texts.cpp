/*
 * Replaces numbered placeholders in one pass from left to right; inserted values are not scanned
 * again, so braces inside a value stay plain text.
 */
#include "presentation/Texts.h"

#include "engine/Log.h"

namespace txt {

std::string format(std::string_view text, const std::string* values, size_t count) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        size_t n = 0;
        bool number = close != std::string_view::npos && close > i + 1;
        for (size_t j = i + 1; number && j < close; ++j) {
            number = text[j] >= '0' && text[j] <= '9';
            n = n * 10 + static_cast<size_t>(text[j] - '0');
        }
        // On rejection just the opening brace is copied, and the following characters pass through
        // the loop as ordinary text. With two values, placeholder 2 is therefore logged and kept.
        if (!number || n >= count) {
            if (number)
                eng::log("text " + std::string(text.substr(0, 40)) + " has no value for {" +
                         std::to_string(n) + "}");
            out += text[i];
            continue;
        }
        out += values[n];
        i = close;
    }
    return out;
}

}  // namespace txt
