#pragma once
// One private folder per test process under $TMPDIR (mkdtemp, so two users or two checkouts
// never meet), removed with everything in it when the process ends.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testutil {

// The folder, removed by its destructor when the process exits.
struct TempRootFolder {
    std::string path;
    TempRootFolder() {
        const char* t = std::getenv("TMPDIR");
        path = std::string(t && *t ? t : "/tmp") + "/oikist-tests-XXXXXX";
        if (!::mkdtemp(path.data())) throw std::runtime_error("cannot make a temporary folder in " + path);
    }
    ~TempRootFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline const std::string& tempRoot() {
    static const TempRootFolder root;
    return root.path;
}

// An empty folder of this name inside the process's own temporary folder.
inline std::string tempFolder(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path p = fs::path(tempRoot()) / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

}  // namespace testutil
