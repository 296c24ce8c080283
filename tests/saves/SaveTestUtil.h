/*
 * Reads and writes whole files in binary mode, so save bytes pass through unchanged, and makes
 * folders for tests.
 */
#pragma once
// File helpers for the save tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempRoot.h"

namespace savetest {

inline std::string tempDir(const std::string& name) { return testutil::tempFolder("save-" + name); }

// A file that cannot be opened gives an empty string.
inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

}  // namespace savetest
