// Fuzz target for the preference store: any file contents either load as text and whole
// numbers that survive a save and a reload unchanged, or are set aside untouched while the
// store starts empty.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

const std::string& folder() { return fuzzing::privateFolder(); }

void clear(const std::string& dir) {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogSink([](const std::string&) {});  // refusals are expected; keep the run readable
    const std::string dir = folder();
    clear(dir);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream f(dir + "/prefs.json", std::ios::binary);
        f << bytes;
    }
    eng::Files files(dir);
    eng::Prefs prefs(files);
    prefs.load();
    const eng::Json loaded = prefs.toJson();
    if (!files.exists("prefs.json")) {
        // Set aside: the damaged bytes are kept whole and nothing of them was taken in.
        auto aside = files.read("prefs.json.damaged-1");
        if (!aside || *aside != bytes) std::abort();
        if (!loaded.members().empty()) std::abort();
    } else if (*files.read("prefs.json") != bytes) {
        std::abort();  // loading never rewrites a readable file
    }
    // Whatever was taken in writes out and reads back the same.
    if (!prefs.save()) std::abort();
    eng::Prefs again(files);
    again.load();
    if (again.toJson().dump() != loaded.dump()) std::abort();
    // Every stored key answers with its own kind of value.
    for (auto& [k, v] : loaded.members()) {
        if (!again.hasKey(k)) std::abort();
        if (v.isString() && again.getString(k, "\x01") != v.asString()) std::abort();
        if (v.isInt() && again.getInt(k, 7) != v.asInt()) std::abort();
    }
    return 0;
}
