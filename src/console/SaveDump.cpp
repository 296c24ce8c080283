#include "console/SaveDump.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "gameflow/SaveData.h"

namespace console {

int saveDump(const std::string& file, std::ostream& out, std::ostream& err) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        err << "oikist: cannot read " << file << "\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << f.rdbuf();
    SaveData d;
    std::string why;
    if (!saves::decode(bytes.str(), d, &why)) {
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
