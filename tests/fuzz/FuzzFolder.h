#pragma once
// One private folder per fuzzing process under $TMPDIR, removed when the run ends, so that
// runs of several users or checkouts never meet and nothing is left behind.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

inline const std::string& privateFolder() {
    static const std::string dir = [] {
        const char* t = std::getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/oikist-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(privateFolder(), ec);
        });
        return tmpl;
    }();
    return dir;
}

}  // namespace fuzzing
