/*
 * Turns goal and modifier kinds into their code names through two tables indexed by the enum's
 * number, and strips the sandbox ending from city names. The tables and the enums must be extended
 * together and in the same order.
 */
#include "campaigns/Campaign.h"

#include <array>

namespace {
// Position is the enum value, so treasury = 2 finds the third entry. The size is fixed by hand:
// with too few names the tail would be null pointers, which must not reach a std::string.
constexpr std::array<const char*, 31> goalNames = {
    "finishTut",      "endless",     "treasury",    "foodStock",   "woolStock",         "oilStock",
    "lumberStock",    "marbleStock", "bronzeStock", "weaponStock", "sculptureStock",    "armySize",
    "populationSize", "authority",   "openTrade",   "controlCity", "conqueredCitiesNr", "templeNr",
    "largeTempleNr",  "abodesNr",    "farmNr",      "towerNr",     "theatreNr",         "groveNr",
    "weaponSmithNr",  "smelterNr",   "quarryNr",    "palaceLv",    "statueNr",          "residenceNr",
    "barracksNr"};
constexpr std::array<const char*, 23> modNames = {
    "setNewPlayerCity", "setColony",        "returnToMainCity", "mainCityToMetr", "canBeAttacked",
    "changeTreasury",   "changeFood",       "changeLumber",     "changeMarble",   "insult",
    "cityAppears",      "cityAppearsG",     "setHighOpinion",   "aiRaid",         "spartanTension",
    "messeneUprisingA", "messeneUprisingB", "banditRaid",       "colonyDelivery", "scientificBreakthrough",
    "oracleBegins",     "oracleFame",       "lumberReminder"};
}  // namespace

std::string goalTypeName(GoalType t) {
    // Both bounds are tested because a cast can hold a number outside the enum; 31 yields "".
    auto i = static_cast<int32_t>(t);
    return i >= 0 && i < static_cast<int32_t>(goalNames.size()) ? goalNames[i] : "";
}

std::string epModTypeName(EpModType t) {
    auto i = static_cast<int32_t>(t);
    return i >= 0 && i < static_cast<int32_t>(modNames.size()) ? modNames[i] : "";
}

std::string withoutSandboxSuffix(const std::string& cityName) {
    static const std::string suffix = " sandbox";
    // The length test comes first because the subtraction is unsigned and would wrap for short
    // names. "Athens sandbox" has 14 characters and the ending 8, so the first 6 remain.
    if (cityName.size() >= suffix.size() &&
        cityName.compare(cityName.size() - suffix.size(), suffix.size(), suffix) == 0)
        return cityName.substr(0, cityName.size() - suffix.size());
    return cityName;
}
