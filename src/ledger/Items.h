#pragma once
// The city's ledger record: treasury, authority, workforce, stockpile, army and the fixed value
// of one unit of each good. Field order and widths are the save file's.
#include <cstdint>
#include <string>

class Items {
  public:
    int32_t treasury = 0;            // may go negative
    int16_t authority = 15;          // -999..999
    int16_t workerSupply = 0;        // 0..10000
    int16_t workerDemand = 0;        // 0..10000
    int16_t stockpileCapacity = 50;  // 0..999
    int16_t currentStockpile = 0;    // always the sum of the eight stocks
    int16_t foodStockpile = 0;
    int16_t woolStockpile = 0;
    int16_t oilStockpile = 0;
    int16_t lumberStockpile = 0;
    int16_t bronzeStockpile = 0;
    int16_t marbleStockpile = 0;
    int16_t weaponStockpile = 0;
    int16_t sculptureStockpile = 0;
    int32_t currentArmySize = 0;
    int32_t maxArmySize = 0;
    uint8_t treasuryDefMonths = 0;
    uint8_t treasuryLowMonths = 0;   // at most 100
    uint8_t authorityLowMonths = 0;  // at most 100
    // Unit values: read through getResourceVal; public only so the save can carry them.
    uint8_t foodVal = 3;
    uint8_t woolVal = 3;
    uint8_t oilVal = 4;
    uint8_t lumberVal = 4;
    uint8_t marbleVal = 5;
    uint8_t bronzeVal = 6;
    uint8_t weaponVal = 18;
    uint8_t sculptureVal = 18;

    // Value of one unit of a good in silver; 0 (and a log line) for anything else.
    int32_t getResourceVal(const std::string& resource) const;

    // The stock field of a good, or null for any other name.
    int16_t* stockOf(const std::string& type);
    const int16_t* stockOf(const std::string& type) const;
    // The stock of a household good: food (0), wool (1) or oil (2), the first three of kGoods.
    int16_t& householdStock(int k) {
        return k == 0 ? foodStockpile : (k == 1 ? woolStockpile : oilStockpile);
    }
    int16_t householdStock(int k) const { return const_cast<Items*>(this)->householdStock(k); }
    // Sum of the eight stock fields.
    int32_t sumOfStocks() const;
};

// The eight goods in the order the throw panel lists them.
inline constexpr const char* kGoods[8] = {"food",   "wool",   "oil",    "lumber",
                                          "marble", "bronze", "weapon", "sculpture"};
