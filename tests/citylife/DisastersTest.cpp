// Fires: outbreak, spread and burning out; earthquakes: selection and the collapse sequence.
#include <algorithm>

#include "CityLifeFixture.h"
#include "presentation/CameraScript.h"

namespace citylifetest {

// Calls the fire and earthquake rules directly and repeats their random attempts in capped loops.
// A fire enters currentFireSpots through attemptFire or startLocalFire, and continueFire advances
// it until the list is empty and ruins remain. An earthquake fills earthQuakeBlds, which fixedStep
// then brings down one building at a time. Both kinds share lastDisasterTime, which keeps them
// apart. The seed given to fresh() makes a run repeatable.
class CityLifeDisasters : public CityLife {
  protected:
    // A block of shacks side by side, one row.
    std::vector<Lb> row(int n, int x, int z) {
        std::vector<Lb> v;
        for (int k = 0; k < n; ++k) {
            v.push_back(add(BldType::shack, x, z));
            // Stepping by the real width leaves no gap, so fire can pass from house to house.
            x += v.back()->width;
        }
        return v;
    }
    bool startFire() {
        // A single attempt may well start nothing. The cap ends the loop if no fire ever comes,
        // and the caller asserts the result.
        for (int k = 0; k < 200 && cs->currentFireSpots.empty(); ++k) cs->attemptFire();
        return !cs->currentFireSpots.empty();
    }
    void burnOut() {
        for (int day = 0; day < 2000 && !cs->currentFireSpots.empty(); ++day) cs->continueFire();
    }
    std::vector<std::string> ruins() {
        std::vector<std::string> ids;
        // Collected in placement order, so the lists of two runs can be compared directly.
        for (const Lb& lb : cs->placedLbs)
            if (lb->ruins) ids.push_back(lb->id);
        return ids;
    }
};

TEST_F(CityLifeDisasters, OutbreakSpreadAndBurnOutWithAFixedSeed) {
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        // Starts over with the same seed, so the second run meets the same rolls as the first.
        fresh(7);
        auto houses = row(12, 10, 10);
        auto more = row(12, 10, 10 + houses[0]->depth);
        ASSERT_TRUE(startFire());
        EXPECT_NE(g->out.str().find("Fire in the city!"), std::string::npos);
        EXPECT_EQ(cs->lastDisasterTime, month());
        // The first house has already used one point of strength; adding it back gives the rolled
        // total, 2 to 9.
        const int32_t strength = cs->fireStrength + 1;
        EXPECT_GE(strength, 2);
        EXPECT_LE(strength, 9);
        const Lb first = cs->currentFireSpots[0].lb;
        EXPECT_TRUE(first->onFire);
        EXPECT_EQ(cs->currentFireSpots[0].duration, 15);
        burnOut();
        const auto burnt = ruins();
        EXPECT_GE(burnt.size(), 1u);
        // Strength is only an upper bound, since spreading depends on rolls and a fire may die out
        // early.
        EXPECT_LE(int(burnt.size()), strength);
        EXPECT_TRUE(first->ruins);
        for (const Lb& lb : cs->placedLbs) EXPECT_FALSE(lb->onFire);
        runs.push_back(burnt);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(CityLifeDisasters, ABuildingBurnsForFifteenAdvances) {
    Lb shack = add(BldType::shack, 10, 10);
    // The one point is spent on this shack, leaving 0, so nothing else could catch fire from it.
    cs->fireStrength = 1;
    cs->startLocalFire(shack);
    EXPECT_EQ(cs->fireStrength, 0);
    auto burning = [&] {
        const eng::SceneNode* n = eng::Engine::r->scene.get(cs->rendererOf(shack));
        return n && std::find(n->effects.begin(), n->effects.end(), "fire") != n->effects.end();
    };
    EXPECT_TRUE(burning());
    // After a load the models are new: the fire is shown again and burns on from its count.
    eng::Engine::r->scene.setEffect(cs->rendererOf(shack), "fire", false);
    cs->loadFire();
    EXPECT_TRUE(burning());
    // Of the 15 advances these use 14, and the single call below is the one that leaves the ruin.
    for (int k = 0; k < 14; ++k) cs->continueFire();
    EXPECT_TRUE(shack->onFire);
    EXPECT_FALSE(shack->ruins);
    cs->continueFire();
    EXPECT_FALSE(shack->onFire);
    EXPECT_TRUE(shack->ruins);
    EXPECT_TRUE(cs->currentFireSpots.empty());
}

TEST_F(CityLifeDisasters, ProtectionAndWhatCannotBurn) {
    auto houses = row(6, 10, 10);
    for (const Lb& h : houses) access(h, "inspector");
    // Fully protected: no outbreak at all, whatever the rolls.
    for (int k = 0; k < 300; ++k) cs->attemptFire();
    EXPECT_TRUE(cs->currentFireSpots.empty());
    // The fixture's value is unchanged, so failed attempts do not count as disasters. At month 100
    // it lies 101 months back, so the spacing rule is not what held the fire off.
    EXPECT_EQ(cs->lastDisasterTime, -1);

    // A burning house next to a protected house, a temple and a level-2 palace: nothing spreads.
    fresh(3);
    Lb burning = add(BldType::shack, 20, 20);
    Lb guarded = add(BldType::shack, 20 + burning->width, 20);
    access(guarded, "inspector");
    Lb temple = add(BldType::modestTemple, 20, 20 + burning->depth);
    // Placed its own width to the left, so that its right edge touches the burning house.
    Lb palace = add(BldType::palaceLv1, 20 - cs->bldTypes[BldType::palaceLv1].width, 20);
    // Leaves 8 points after the first house, so a lack of strength cannot explain why nothing
    // spreads.
    cs->fireStrength = 9;
    cs->startLocalFire(burning);
    // The source burns through all 14 advances; a 15th would put it out.
    for (int k = 0; k < 14; ++k) cs->continueFire();
    EXPECT_FALSE(guarded->onFire);
    EXPECT_FALSE(temple->onFire);
    EXPECT_FALSE(palace->onFire);

    // The level-1 palace (kind 4) can catch fire by spreading.
    fresh(3);
    Lb hot = add(BldType::shack, 20, 20);
    Lb low = add(BldType::palace, 20 + hot->width, 20);
    cs->fireStrength = 9;
    cs->startLocalFire(hot);
    for (int k = 0; k < 14 && !low->onFire; ++k) cs->continueFire();
    EXPECT_TRUE(low->onFire);
}

TEST_F(CityLifeDisasters, FireReachesTwoTilesAroundTheFootprint) {
    Lb a = add(BldType::shack, 20, 20);
    Lb near = add(BldType::shack, 20 + a->width, 20);
    Lb gap2 = add(BldType::shack, 20, 20 + a->depth + 1);     // one empty row between: 2 tiles away
    Lb far = add(BldType::shack, 20 + 2 * a->width + 2, 20);  // three tiles beyond near's edge
    // a's right edge is at 20 + width - 1 and far starts at 20 + 2 * width + 2, which is width + 3
    // tiles on and beyond a reach of two at any width.
    const auto tiles = cs->fireReach(*a);
    auto reaches = [&](const Lb& b) {
        return std::any_of(tiles.begin(), tiles.end(), [&](auto t) {
            return t.first >= b->xPos && t.first < b->xPos + b->width && t.second >= b->zPos &&
                   t.second < b->zPos + b->depth;
        });
    };
    EXPECT_TRUE(reaches(near));
    EXPECT_TRUE(reaches(gap2));
    EXPECT_FALSE(reaches(far));
    // The building's own tiles are left out of its reach.
    for (auto [x, z] : tiles)
        EXPECT_FALSE(x >= a->xPos && x < a->xPos + a->width && z >= a->zPos && z < a->zPos + a->depth);
}

TEST_F(CityLifeDisasters, StrengthTwoBurnsAtMostOneMore) {
    auto houses = row(10, 10, 10);
    cs->fireStrength = 2;
    // Lighting the house takes one of the two points, which leaves one for a neighbour on either
    // side.
    cs->startLocalFire(houses[5]);
    burnOut();
    EXPECT_LE(ruins().size(), 2u);
    EXPECT_TRUE(houses[5]->ruins);
}

TEST_F(CityLifeDisasters, DisastersAreSpacedThirtySixMonths) {
    auto houses = row(8, 10, 10);
    // One month short of the 36 that must pass, so fires and earthquakes alike are refused.
    cs->lastDisasterTime = month() - 35;
    for (int k = 0; k < 300; ++k) cs->attemptFire();
    EXPECT_TRUE(cs->currentFireSpots.empty());
    for (int k = 0; k < 20000; ++k) cs->attemptEarthQuake();
    EXPECT_TRUE(cs->earthQuakeBlds.empty());
    // Refused attempts must not move the date, or the waiting time would start again.
    EXPECT_EQ(cs->lastDisasterTime, month() - 35);
    TutorialScript::r->tutorialActive = true;
    // Now 200 months back, so only the tutorial can be what stops the fires.
    cs->lastDisasterTime = -100;
    for (int k = 0; k < 300; ++k) cs->attemptFire();
    EXPECT_TRUE(cs->currentFireSpots.empty());
}

TEST_F(CityLifeDisasters, EarthquakeSelectionAndCollapseSequence) {
    TimeScript::r->play = false;
    // The size and the grid change together, and before add() marks any tiles. The 24 by 24 area
    // holds 36 buildings, of which 12 are barracks.
    cs->gridSize = 24;
    cs->tileGrid = TileGrid(24);
    std::vector<Lb> kept;
    for (int x = 0; x + 4 <= 24; x += 4)
        for (int z = 0; z + 4 <= 24; z += 4) {
            const int kind = (x / 4 + z / 4) % 3 == 0 ? 23 : 0;  // barracks are never chosen
            kept.push_back(add(kind, x, z));
        }
    int tries = 0;
    // The date is the sign that a quake struck, as it is set even when no building is chosen.
    while (cs->lastDisasterTime != month() && tries < 100000) {
        cs->attemptEarthQuake();
        ++tries;
    }
    ASSERT_EQ(cs->lastDisasterTime, month());
    EXPECT_NE(g->out.str().find("Earthquake!"), std::string::npos);
    ASSERT_FALSE(cs->earthQuakeBlds.empty());
    EXPECT_EQ(CameraScript::r->cameraShake, 1000);
    for (const Lb& lb : cs->earthQuakeBlds) EXPECT_EQ(lb->type, 0);
    // A copy, because the list itself is empty once the last building has fallen.
    const auto order = cs->earthQuakeBlds;
    // One collapse every 25 fixed steps, in selection order; the victims work until then.
    for (size_t k = 0; k < order.size(); ++k) {
        // After 24 steps the next victim still stands, and the 25th brings it down. The count then
        // starts again for the one after it.
        for (int s = 0; s < 24; ++s) cs->fixedStep();
        EXPECT_FALSE(order[k]->ruins) << k;
        cs->fixedStep();
        EXPECT_TRUE(order[k]->ruins) << k;
    }
    EXPECT_TRUE(cs->earthQuakeBlds.empty());
    // The strong shaking lasts while victims remain and drops to this value with the last
    // collapse.
    EXPECT_EQ(CameraScript::r->cameraShake, 5);
}

TEST_F(CityLifeDisasters, EarthquakeWithNoVictimStillCounts) {
    cs->lastDisasterTime = -100;
    while (cs->lastDisasterTime != month()) cs->attemptEarthQuake();
    EXPECT_TRUE(cs->earthQuakeBlds.empty());
    // With nothing to collapse the shake is a short one between 30 and 59, not the 1000 of a quake
    // with victims.
    EXPECT_GE(CameraScript::r->cameraShake, 30);
    EXPECT_LE(CameraScript::r->cameraShake, 59);
    // Too early in the city's life: never.
    fresh(2);
    // The last disaster is 147 months back, so the spacing rule would allow a quake and only the
    // early month prevents it.
    setMonth(47);
    cs->lastDisasterTime = -100;
    for (int k = 0; k < 20000; ++k) cs->attemptEarthQuake();
    EXPECT_EQ(cs->lastDisasterTime, -100);
}

}  // namespace citylifetest
