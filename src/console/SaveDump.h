#pragma once
// `oikist save-dump FILE`: a save file as JSON, fields by their own names, for bug reports.
#include <iosfwd>
#include <string>

namespace console {

// Prints the save as one JSON line; 1 with a reason on stderr when the file is no save.
int saveDump(const std::string& file, std::ostream& out, std::ostream& err);
// The command line form: argv[1] is "save-dump", argv[2] the file.
int saveDumpMain(int argc, char** argv);

}  // namespace console
