/*
 * Builds save records in memory, without a running game, for tests that need a full and varied
 * city. One function fills a single building from its position, the next lays out a whole record
 * around such buildings, and the last moves that record's buildings onto a smaller map. The lists
 * hold the same shared pointers as placedLbs, so a change to a building is seen through each of
 * them. Values follow from the index or are fixed, so the same arguments give the same record.
 */
#pragma once
// A synthetic city as a save record: buildings shared between every list that may hold them,
// a campaign with goals and modifiers, a world of cities, and values at the edges of their widths.
#include <memory>
#include <string>

#include "gameflow/SaveData.h"

namespace samples {

inline std::shared_ptr<LocalBuilding> building(int x, int z, uint8_t type, uint8_t rot, uint8_t w,
                                               uint8_t d) {
    auto lb = std::make_shared<LocalBuilding>();
    lb->id = std::to_string(x) + " " + std::to_string(z);
    lb->type = type;
    // city() passes only even positions, so there the variant is always 0 and active always true.
    // Odd x values give the other cases.
    lb->variant = uint8_t(x % 2);
    lb->placed = true;
    lb->constructionCompletionMonth = 3 + x;
    lb->constCompleted = x % 3 != 0;
    lb->xPos = uint8_t(x);
    lb->zPos = uint8_t(z);
    // Sevenths mostly have no exact float value, so a loss of precision on the way through a save
    // would show.
    lb->yPos = 0.25f + float(x) / 7.0f;
    lb->rotation = rot;
    lb->width = w;
    lb->depth = d;
    lb->accessX = uint8_t(x + w);
    lb->accessZ = uint8_t(z);
    lb->storedProduce = uint8_t(z % 5);
    // Gives -1 in the first row, so a negative value is covered.
    lb->nextProduction = -1 + z;
    lb->foodStock = 2;
    lb->active = x % 4 != 1;
    lb->unhappy = uint8_t(x % 3);
    return lb;
}

// `count` buildings on a 100-tile grid (at most 2,500: one per 2x2 block).
inline SaveData city(int count = 12) {
    SaveData d;
    d.totalDays = 1234;
    for (int i = 0; i < count; ++i) {
        // Fifty to a row, two tiles apart: building 53 stands at x 6, z 2. Number 2,499 stands at
        // 98, 98, and with a width of 2 still ends on tile 99.
        int x = (i % 50) * 2, z = (i / 50) * 2;
        d.placedLbs.push_back(building(x, z, uint8_t(i % 31), uint8_t(i % 4), 1 + (i % 2), 1 + (i % 2)));
    }
    // Filled backwards, so the order differs from placedLbs and has to be kept for its own sake.
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping.
    for (size_t i = d.placedLbs.size(); i-- > 0;) d.workerPrioList.push_back(d.placedLbs[i]);
    d.hiredAdvisors = {2, 99, 5};
    d.choosenGod = 3;
    d.lastDisasterTime = 40;
    d.fireStrength = 2;
    d.lastExtraTax = 33;
    d.festivalHappiness = 1;
    // Index 3 is used below, so smaller cities have no fire and no earthquake.
    if (count > 3) {
        d.placedLbs[3]->onFire = true;
        d.currentFireSpots.emplace_back(d.placedLbs[3]);
        d.currentFireSpots.back().duration = -11;
        d.earthQuakeBlds = {d.placedLbs[0], d.placedLbs[2]};
        d.placedLbs[2]->ruins = true;
    }
    d.hasBuiltWarehouse = true;
    d.conflictData.enemyCity = 2;
    d.conflictData.battleType = 4;
    d.conflictData.avoidChance = 0.1f;
    d.conflictData.playerSoldiers = 12;
    for (int i = 0; i < 5; ++i) {
        Interraction w;
        // Quotes and a line break inside the text check that strings survive whatever characters
        // they hold.
        w.type = i % 2 ? "request \"marble\"\n" : "gift";
        w.arrivalMonth = 41 + i;
        w.city = uint8_t(1 + i % 2);
        d.waitingInterractions.push_back(w);
    }
    d.lastAiAttack = -1;
    d.items.treasury = -250;
    d.items.authority = -999;
    d.items.workerSupply = 10000;
    d.items.stockpileCapacity = 999;
    d.items.marbleStockpile = 6;
    d.items.treasuryLowMonths = 100;
    d.items.currentArmySize = 30;

    Campaign& c = d.campaign;
    c.campName = "Athens campaign";
    c.campDesc = "campaign";
    c.endText = "Ἀθῆναι — the end";
    c.campaignColor = {200, 40, 7};
    c.currentEpisodeIndex = 1;
    for (int k = 0; k < 2; ++k) {
        Episode e;
        e.index = uint8_t(k);
        e.epName = "Episode " + std::to_string(k);
        e.descText = "Build\tthings";
        e.cityName = k == 0 ? "Athens" : "Histiaia";
        e.battleLocX = -12;
        e.battleLocZ = 34;
        e.battleLocY = 1.5f;
        e.newCity = k == 1;
        e.worldMap = "greece";
        e.epStartMonth = 12 * k;
        e.goals.emplace_back(GoalType::populationSize, 50, "50 citizens");
        e.goals.emplace_back(GoalType::openTrade, 1, "Trade");
        e.goals.back().current = goalNo;
        e.goals.back().achieved = k == 0;
        // Only the second episode gets this one, so the two have five and six modifiers and a
        // mixed-up count would show.
        if (k == 1) e.modifiers.emplace_back(EpModType::aiRaid, 6, 2);
        for (int m = 0; m < 5; ++m) e.modifiers.emplace_back(EpModType::changeTreasury, m, -50 * m);
        c.episodes.push_back(e);
    }
    const char* names[] = {"Athens", "Histiaia", "Sparta"};
    for (int i = 0; i < 3; ++i) {
        City ci;
        ci.index = uint8_t(i);
        ci.name = names[i];
        ci.adjective = std::string(names[i]) + "n";
        ci.xPos = -173.5f + float(i);
        ci.opinion = int8_t(-3 * i);
        ci.requestAmount = i * 10;
        ci.tributeAmount = -100;
        ci.visable = i != 2;
        c.cities.push_back(ci);
    }
    // Links both ways: the city at index 1 points to building 1, and that building names city 1 as
    // its trade partner.
    if (count > 1) {
        c.cities[1].lb = d.placedLbs[1];
        d.placedLbs[1]->tradeCity = 1;
    }
    c.gottenSilverHelp = true;
    return d;
}

// The same city with its buildings packed onto a map of `grid` tiles a side (one or two
// tiles wide, one deep, two columns apart), so that a real city map holds all of them.
inline SaveData cityOnGrid(int count, int grid) {
    SaveData d = city(count);
    // On an 80-tile map 40 buildings fit in a row, so number 41 goes to x 2, z 1. The count must
    // not exceed perRow times grid, or the rows run off the map.
    const int perRow = grid / 2;
    for (int i = 0; i < count; ++i) {
        // Changed in place through the shared record, so the worker list, the fire spots and the
        // city link follow without being rebuilt.
        LocalBuilding& lb = *d.placedLbs[size_t(i)];
        const int x = (i % perRow) * 2, z = i / perRow;
        lb.id = std::to_string(x) + " " + std::to_string(z);
        lb.xPos = uint8_t(x);
        lb.zPos = uint8_t(z);
        lb.depth = 1;
        // The tile right of the building, unless that is off the map: at x 78 with width 2 on 80
        // tiles it would be 80, so x itself is used.
        lb.accessX = uint8_t(x + lb.width < grid ? x + lb.width : x);
        lb.accessZ = uint8_t(z);
    }
    return d;
}

}  // namespace samples
