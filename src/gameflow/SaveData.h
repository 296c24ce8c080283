#pragma once
// The save game record and its file form. A save file is one object graph whose root is a
// SaveData; buildings are shared records, written once and referred to from every list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "campaigns/Campaign.h"
#include "citylife/FireSpot.h"
#include "construction/Building.h"
#include "engine/Json.h"
#include "ledger/Items.h"
#include "world/ConflictData.h"
#include "world/Interraction.h"

namespace eng::nrbf {
struct Schema;
}

class SaveData {
  public:
    int32_t totalDays = 0;
    std::vector<std::shared_ptr<LocalBuilding>> placedLbs;
    std::vector<std::shared_ptr<LocalBuilding>> workerPrioList;  // the same records as placedLbs
    std::vector<uint8_t> hiredAdvisors;
    uint8_t choosenGod = 99;
    int32_t lastDisasterTime = -1;
    int32_t fireStrength = -1;
    int32_t lastFestival = -100;
    int32_t lastExtraTax = -100;
    uint8_t festivalHappiness = 0;
    std::vector<FireSpot> currentFireSpots;
    std::vector<std::shared_ptr<LocalBuilding>> earthQuakeBlds;
    bool hasBuiltWarehouse = false;
    ConflictData conflictData;
    std::vector<Interraction> waitingInterractions;
    int32_t lastAiAttack = 0;
    Items items;
    Campaign campaign;
    bool freeMode = false;
};

// The file form of a SaveData, shared by the game, the save-dump tool and the tests.
namespace saves {

// Full name of the library record that our classes belong to.
extern const char* const libraryName;

// The classes a save file may contain, with their exact members.
const eng::nrbf::Schema& schema();

// The bytes of a save file.
std::string encode(const SaveData& d);
void encodeTo(std::string& out, const SaveData& d);

// Reads a save file's bytes: the record format, the allowed classes and the shape of the
// graph. False with a reason when the bytes are not a save file.
bool decode(std::string_view bytes, SaveData& out, std::string* why = nullptr);

// Whether the decoded values make a city the game can run (kinds, rotations, footprints,
// indices, references to placed buildings). gridSize is the city's tile grid edge.
bool validate(const SaveData& d, int32_t gridSize, std::string* why = nullptr);

// The record as JSON, fields by their own names; buildings outside placedLbs by id.
eng::Json toJson(const SaveData& d);

// A canonical text of the whole graph: one line per value in depth-first member order,
// each object numbered at its first visit and later visits naming that number, so two
// graphs with the same values and the same sharing give the same text.
std::string canonicalDump(const SaveData& d);

}  // namespace saves
