/*
 * Finds a good's value or its stock by name and adds up the stocks. The two lookups must know the
 * same eight names, and a good left out of the sum would be missing from the stockpile total.
 */
#include "ledger/Items.h"

#include "engine/Log.h"

int32_t Items::getResourceVal(const std::string& resource) const {
    if (resource == "food") return foodVal;
    if (resource == "wool") return woolVal;
    if (resource == "oil") return oilVal;
    if (resource == "lumber") return lumberVal;
    if (resource == "marble") return marbleVal;
    if (resource == "bronze") return bronzeVal;
    if (resource == "weapon") return weaponVal;
    if (resource == "sculpture") return sculptureVal;
    eng::log("ERROR: " + resource);
    return 0;
}

const int16_t* Items::stockOf(const std::string& type) const {
    if (type == "food") return &foodStockpile;
    if (type == "wool") return &woolStockpile;
    if (type == "oil") return &oilStockpile;
    if (type == "lumber") return &lumberStockpile;
    if (type == "marble") return &marbleStockpile;
    if (type == "bronze") return &bronzeStockpile;
    if (type == "weapon") return &weaponStockpile;
    if (type == "sculpture") return &sculptureStockpile;
    // Unknown names give null without a log entry; the caller decides what that means.
    return nullptr;
}

int16_t* Items::stockOf(const std::string& type) {
    // Shares the const lookup; casting const away is allowed because this object is not const
    // here.
    return const_cast<int16_t*>(static_cast<const Items*>(this)->stockOf(type));
}

int32_t Items::sumOfStocks() const {
    // Stocks below zero lower the sum.
    return int32_t(foodStockpile) + woolStockpile + oilStockpile + lumberStockpile + bronzeStockpile +
           marbleStockpile + weaponStockpile + sculptureStockpile;
}
