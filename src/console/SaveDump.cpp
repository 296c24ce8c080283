#include "console/SaveDump.h"

#include <iostream>

#include "engine/Files.h"
#include "gameflow/SaveData.h"
#include "gameflow/SaveValidation.h"

namespace console {

int saveDump(const std::string& file, std::ostream& out, std::ostream& err) {
    // Relative names from where the tool runs; a huge file or a pipe is refused unread.
    eng::Files here(".");
    std::string why;
    auto bytes = here.readLimited(file, saves::maxFileBytes, &why);
    if (!bytes) {
        err << "oikist: cannot read " << file << ": " << why << "\n";
        return 1;
    }
    SaveData d;
    if (!saves::decode(*bytes, d, &why)) {
        err << "oikist: " << file << " is not a readable save: " << why << "\n";
        return 1;
    }
    out << saves::toJson(d).dump() << "\n";
    // A file the game would refuse is still shown, with the reason.
    if (!saves::validate(d, 100, &why)) err << "oikist: the game would refuse this save: " << why << "\n";
    return 0;
}

int saveDumpMain(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: oikist save-dump FILE\n";
        return 2;
    }
    return saveDump(argv[2], std::cout, std::cerr);
}

}  // namespace console
