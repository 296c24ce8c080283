#pragma once
// Whether a save file that reads cleanly holds a city of this game: the record format is
// checked by saves::decode and saves::validate; this checks it against the game's own rules
// and catalogues. A save that fails is treated as damaged.
#include <cstddef>
#include <cstdint>
#include <string>

class SaveData;

namespace saves {

// No city the game can make comes near this (a 256 x 256 map covered in one-tile buildings
// saves to about 7 MB); a bigger file is refused without being read.
constexpr size_t maxFileBytes = size_t(16) << 20;

// fileCity is the city the file's name gives; gridSize the edge of that city's map.
bool obeysRules(const SaveData& d, const std::string& fileCity, int32_t gridSize, std::string* why);

}  // namespace saves
