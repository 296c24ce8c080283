/*
 * Strips control characters from each message and sends it to one destination: the sink if one is
 * set, otherwise the open log file, otherwise standard error. The setters change the
 * function-local statics that log reads on each call.
 */
#include "engine/Log.h"

#include <cstdio>
#include <iostream>

namespace eng {

namespace {
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
std::FILE*& logFile() {
    static std::FILE* f = nullptr;
    return f;
}
}  // namespace

std::string stripControl(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        // Tabs and newlines go too, so one call stays one line; UTF-8 bytes from 0x80 up pass.
        if (c < 0x20 || c == 0x7F) continue;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

void log(std::string_view line) {
    std::string clean = stripControl(line);
    if (sink()) {
        sink()(clean);
        return;
    }
    if (logFile()) {
        std::fprintf(logFile(), "%s\n", clean.c_str());
        std::fflush(logFile());
        return;
    }
    std::fprintf(stderr, "%s\n", clean.c_str());
}

void setLogSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

void setLogFile(const std::string& path) {
    if (logFile()) std::fclose(logFile());
    // A failed open leaves null, so lines go to standard error.
    logFile() = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

}  // namespace eng
