#pragma once
// Developer log: plain text lines, control characters stripped.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Writes one line. Anything that came from outside (a file, a preference) is safe to pass:
// control characters are removed before it is written.
void log(std::string_view line);

// Where lines go; by default standard error. Tests may capture them.
void setLogSink(std::function<void(const std::string&)> sink);
void setLogFile(const std::string& path);

std::string stripControl(std::string_view s);

}  // namespace eng
