// Fuzz target for the save reader: any bytes must be refused cleanly or give a save that
// survives writing and reading again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gameflow/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SaveData d;
    std::string why;
    if (!saves::decode(bytes, d, &why)) return 0;
    saves::validate(d, 100, &why);
    // What was read writes out and reads back as the same graph.
    const std::string again = saves::encode(d);
    SaveData e;
    if (!saves::decode(again, e, &why)) std::abort();
    if (saves::canonicalDump(d) != saves::canonicalDump(e)) std::abort();
    return 0;
}
