#pragma once
// The campaign records: a campaign is a chain of episodes with goals and scheduled modifiers,
// played over a world of cities. Field order is the save order; widths are the save's widths.
#include <cstdint>
#include <string>
#include <vector>

#include "world/City.h"

// What a goal measures. The numbers are stored in save files.
enum class GoalType : int32_t {
    finishTut = 0,
    endless = 1,
    treasury = 2,
    foodStock = 3,
    woolStock = 4,
    oilStock = 5,
    lumberStock = 6,
    marbleStock = 7,
    bronzeStock = 8,
    weaponStock = 9,
    sculptureStock = 10,
    armySize = 11,
    populationSize = 12,
    authority = 13,
    openTrade = 14,
    controlCity = 15,
    conqueredCitiesNr = 16,
    templeNr = 17,
    largeTempleNr = 18,
    abodesNr = 19,
    farmNr = 20,
    towerNr = 21,
    theatreNr = 22,
    groveNr = 23,
    weaponSmithNr = 24,
    smelterNr = 25,
    quarryNr = 26,
    palaceLv = 27,
    statueNr = 28,
    residenceNr = 29,
    barracksNr = 30,
};

// What a scheduled episode modifier does. The numbers are stored in save files.
enum class EpModType : int32_t {
    setNewPlayerCity = 0,
    setColony = 1,
    returnToMainCity = 2,
    mainCityToMetr = 3,
    canBeAttacked = 4,
    changeTreasury = 5,
    changeFood = 6,
    changeLumber = 7,
    changeMarble = 8,
    insult = 9,
    cityAppears = 10,
    cityAppearsG = 11,
    setHighOpinion = 12,
    aiRaid = 13,
    spartanTension = 14,
    messeneUprisingA = 15,
    messeneUprisingB = 16,
    banditRaid = 17,
    colonyDelivery = 18,
    scientificBreakthrough = 19,
    oracleBegins = 20,
    oracleFame = 21,
    lumberReminder = 22,
};

// The name of a kind as written in code, for log lines ("" when out of range).
std::string goalTypeName(GoalType t);
std::string epModTypeName(EpModType t);

// A sandbox city's name without its " sandbox" ending (the name of its map, model and camera
// place); any other name as it is.
std::string withoutSandboxSuffix(const std::string& cityName);

// Yes/no goals store their answer in `current` as one of these.
constexpr int32_t goalYes = -1000;
constexpr int32_t goalNo = -2000;
// A palace goal with no completed palace.
constexpr int32_t noPalace = -2000;

class Goal {
  public:
    GoalType type = GoalType::finishTut;
    int32_t current = 0;  // last measured value (see goalYes / goalNo / noPalace)
    int32_t target = 0;   // value to reach; a world city number for openTrade and controlCity
    std::string desc;     // line in the goal list
    bool achieved = false;

    Goal() = default;
    Goal(GoalType t, int32_t tgt, std::string d) : type(t), target(tgt), desc(std::move(d)) {}
};

class EpisodeModifier {
  public:
    EpModType type = EpModType::setNewPlayerCity;
    int32_t month = 0;  // months after the episode's start at whose month end it applies; -1 at the start
    int32_t id = 0;     // a city number, an amount or a flag, by kind

    EpisodeModifier() = default;
    EpisodeModifier(EpModType t, int32_t m, int32_t i) : type(t), month(m), id(i) {}
};

class Episode {
  public:
    uint8_t index = 0;
    std::string epName;
    std::string descText;
    std::vector<Goal> goals;
    std::vector<EpisodeModifier> modifiers;
    std::string cityName;  // a sandbox city's name ends in " sandbox"
    int8_t battleLocX = 0;
    int8_t battleLocZ = 0;
    float battleLocY = 0;
    bool returnEpisode = false;
    bool newCity = false;
    uint8_t startingSilver = 0;
    uint8_t startingLumber = 0;
    uint8_t startingFood = 0;
    uint8_t startingMarble = 0;
    uint8_t startingWool = 4;
    uint8_t startingOil = 0;
    std::string worldMap;
    int32_t epStartMonth = 0;  // totalMonths when the episode began
    bool canBeAttacked = false;
    bool canHaveFarms = true;
    bool northernBattle = true;
};

class Campaign {
  public:
    bool sandbox = false;  // false everywhere; a sandbox is told by campDesc
    std::string campName;
    std::string campDesc;  // "campaign", "campaign - tutorial" or "sandbox"
    std::string endText;
    std::vector<uint8_t> campaignColor = std::vector<uint8_t>(3, 0);  // red, green, blue
    uint8_t currentEpisodeIndex = 0;
    std::vector<Episode> episodes;
    std::vector<City> cities;  // index 0 is, at the start, the player's first city
    bool completed = false;
    bool gottenSilverHelp = false;
    bool gottenAuthorityHelp = false;
    int32_t campDuration = 0;  // months from start to completion
};
