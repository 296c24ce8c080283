#pragma once
// The building catalogue entry and the placed-building record. Plain data: the save file
// stores LocalBuilding field by field in this order, so the order and widths are fixed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "construction/BldType.h"

// One kind of building in the catalogue `bldTypes`; `type` is its own index.
class Building {
  public:
    uint8_t type = 0;
    std::string bldName = "placeholder";
    uint8_t constTime = 0;  // months; 0 finishes the moment it is placed
    int16_t constMoney = 0;
    int16_t constLumber = 0;
    int16_t constMarble = 0;
    int16_t constSculptures = 0;
    uint8_t width = 0;    // along x at rotation 0
    uint8_t depth = 0;    // along z at rotation 0
    float height = 0.8f;  // tap box height
    uint8_t roadVal = 10;
    bool coastal = false;
    std::string outputType;
    uint8_t outputAmount = 0;
    uint8_t outputStorageLimit = 0;
    bool manualProd = false;
    uint8_t inputAmountA = 0;
    uint8_t inputAmountB = 0;
    std::string inputTypeA;
    std::string inputTypeB;
    uint8_t outputCooldown = 0;
    uint8_t inputCooldown = 0;
    uint8_t maxArmySizeIncr = 0;
    int8_t authorityIncr = 0;
    uint8_t workerSupply = 0;
    uint8_t soldierSupply = 0;
    uint8_t workerDemand = 0;
    uint8_t storageIncr = 0;
    std::string zoneType;
    uint8_t zoneSize = 0;
    uint8_t zoneReq = 99;
};

// One building placed in the city. `id` is "xPos zPos" and names its model too.
class LocalBuilding {
  public:
    // The month's walks read every record of the city, so what they read comes first: these
    // 32 bytes, which the slabs keep inside one cache line (construction/LbSlabs.h). The rest
    // is read when a building is looked at, saved or changed. No gaps: the fewer bytes a
    // record takes, the more of the city stays in the cache. (The file's order is the field
    // table's.)
    int32_t constructionCompletionMonth = 0;
    int32_t nextProduction = 0;
    // Not saved: where the building's popup sits in UIScript's list, plus one (0: none), and in
    // the top bit whether it shows an alert. The monthly pass asks about every building twice;
    // this spares a search each time.
    uint32_t popSlot = 0;  // see kPopAlertBit
    uint8_t type = 0;
    bool placed = false;
    bool constCompleted = false;
    bool ruins = false;
    bool onFire = false;
    bool employed = true;
    bool active = true;
    uint8_t abandon = 0;
    uint8_t unhappy = 0;
    bool financeUnhappy = false;
    uint8_t unhappyTime = 0;
    uint8_t foodStock = 0;
    uint8_t woolStock = 0;
    uint8_t oilStock = 0;
    uint8_t storedProduce = 0;
    uint8_t productionQue = 0;
    uint8_t xPos = 0;
    uint8_t zPos = 0;
    uint8_t width = 0;  // after rotation
    uint8_t depth = 0;
    // Read when a building is looked at, saved or changed.
    int32_t lastTradePartnerSelection = -12;
    float yPos = 0;
    uint8_t variant = 0;
    uint8_t rotation = 0;  // quarter turns clockwise; front faces -z, -x, +z, +x
    uint8_t accessX = 0;
    uint8_t accessZ = 0;
    uint8_t tradeCity = 99;
    // The id string, read rarely, last.
    std::string id;
};

// The bit of LocalBuilding::popSlot that says the building's popup shows an alert.
inline constexpr uint32_t kPopAlertBit = 1u << 31;

// The month's fields end where the cold ones begin.
inline constexpr size_t kLbMonthBytes = 32;

using LbPtr = std::shared_ptr<LocalBuilding>;

// A point on a building template, in tiles from the footprint's low corner at rotation 0.
struct TemplatePoint {
    float x = 0;
    float z = 0;
};

// What the presentation side would measure on a building's model, supplied as data:
// model size, looks, entrance, own paths, smoke and where the kind sits in the menu.
struct BldTemplate {
    uint8_t modelWidth = 1;  // without the margin ring
    uint8_t modelDepth = 1;
    bool twoLooks = false;
    TemplatePoint access;                    // the road tile in front of the entrance
    std::vector<TemplatePoint> pathMarkers;  // the building's own path tiles
    std::vector<TemplatePoint> smoke;        // chimney emitters
    int category = 99;                       // menu category 0..3; 99 = not in the menu (upgrades only)
    int position = 0;                        // button position inside its category
};
