#pragma once
// One private folder per fuzzing process under $TMPDIR, removed when the run ends, so that
// runs of several users or checkouts never meet and nothing is left behind.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

// The folder, removed by its destructor when the run exits.
struct PrivateFolder {
    std::string path;
    PrivateFolder() {
        const char* t = std::getenv("TMPDIR");
        path = std::string(t && *t ? t : "/tmp") + "/oikist-fuzz-XXXXXX";
        if (!::mkdtemp(path.data())) std::abort();
    }
    ~PrivateFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline const std::string& privateFolder() {
    static const PrivateFolder folder;
    return folder.path;
}

}  // namespace fuzzing
