// Placing buildings: the pre-checks of the build button, the ground and resource checks of
// the preview, and what a confirmed building does to the city.
#include "ConstructionFixture.h"

namespace {

// The test city: plain land with a fertile field, a forest, a fishing bay and a terrace.
class ConstructionPlacement : public ConstructionFixture {
  protected:
    // Also called by hand inside the loops below, to give each case a fresh city. The base SetUp
    // runs first and the resource fields are then laid over its land.
    void SetUp() override {
        ConstructionFixture::SetUp();
        setResource(2, 2, 8, 4, 0);         // 32 fertile tiles: two farm sites
        setResource(15, 2, 2, 2, 1);        // one forest site
        setResource(2, 19, 9, 4, 4, true);  // fishing water, x 2..10, z 19..22
        // These counts are set by hand, separately from the painted tiles. build() refuses by the
        // counts, while the ground check of the preview looks at the tiles, so a test can exhaust
        // one without touching the other.
        c.fertileAccess = 2;
        c.lumberAccess = 1;
        c.fishAccess = 9;
    }
};

struct PlaceCase {
    const char* name;
    // rot counts quarter turns: the front faces -z at 0, -x at 1, +z at 2 and +x at 3.
    int type, x, z, rot;
    const char* refusal;  // nullptr: the building is placed
};

TEST_F(ConstructionPlacement, GroundAndResourceChecks) {
    // Footprints run from x, z upwards. A 2 x 2 shack at x 22 covers 22 and 23, the last column,
    // and is refused; at 21 it ends on 22 and fits. The field spans x 2..9, so a 4 x 4 farm at x 7
    // covers 7..10 and has one column off it. The fishery is one tile deep and needs water along
    // its whole front: at 4, 18 facing +z the front row is z 19, where the bay begins, but at x 10
    // that row also takes in x 11, which is land.
    const PlaceCase cases[] = {
        {"shack at the low corner of the buildable area", 0, 1, 1, 0, nullptr},
        {"shack touching column 0", 0, 0, 5, 0, "Needs clear land"},
        {"shack touching row 0", 0, 5, 0, 0, "Needs clear land"},
        {"shack reaching the last column", 0, 22, 5, 0, "Needs clear land"},
        {"shack ending just before the last column", 0, 21, 5, 0, nullptr},
        {"shack on water", 0, 4, 20, 0, "Needs clear land"},
        {"farm on a fully fertile footprint", 6, 2, 2, 0, nullptr},
        {"farm with one column off the field", 6, 7, 2, 0, "Needs fertile land"},
        {"lumber mill in the forest", 13, 15, 2, 0, nullptr},
        {"lumber mill on plain land", 13, 5, 12, 0, "Needs forest"},
        {"fishery facing +z over the bay", 16, 4, 18, 2, nullptr},
        {"fishery facing -z, away from the bay", 16, 4, 18, 0, "Needs fish"},
        {"fishery facing -x with water on its left", 16, 11, 19, 1, nullptr},
        {"fishery facing +x with water on its right", 16, 1, 19, 3, nullptr},
        {"fishery facing +x at the last land column", 16, 11, 19, 3, "Needs fish"},
        {"fishery whose front row is partly land", 16, 10, 18, 2, "Needs fish"},
    };
    for (const PlaceCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        SetUp();
        // Read after SetUp, which starts the city afresh, so the count belongs to this case.
        const int16_t before = c.nrOfBlds[pc.type];
        // place returns the console output of the whole attempt; a refusal shows up in it as an
        // info box.
        const std::string out = place(pc.type, pc.x, pc.z, pc.rot);
        if (pc.refusal) {
            EXPECT_NE(out.find(infoBox(pc.refusal)), std::string::npos) << out;
            EXPECT_EQ(c.nrOfBlds[pc.type], before);
            EXPECT_TRUE(c.placedLbs.empty());
            EXPECT_TRUE(c.constructing) << "a refused confirmation keeps the preview";
            // The refused preview is still open and has to be ended before the next case.
            c.cancelBld();
        } else {
            EXPECT_EQ(out.find("infoBox"), std::string::npos) << out;
            // ASSERT, because the lines below index placedLbs[0]; with an empty list they would
            // read past its end.
            ASSERT_EQ(c.placedLbs.size(), 1u);
            const auto& lb = c.placedLbs[0];
            EXPECT_EQ(lb->xPos, pc.x);
            EXPECT_EQ(lb->zPos, pc.z);
            EXPECT_EQ(lb->rotation, pc.rot);
            // The id is the origin as "x z", the same form that UIScript::findBldPop is asked for
            // elsewhere in these tests.
            EXPECT_EQ(lb->id, std::to_string(pc.x) + " " + std::to_string(pc.z));
            EXPECT_EQ(c.nrOfBlds[pc.type], before + 1);
            EXPECT_FALSE(c.constructing);
        }
    }
}

TEST_F(ConstructionPlacement, APlacementAfterARefusedOneStartsAfresh) {
    // The refusal leaves the mill's preview open, so the next place call begins while constructing
    // is still true. It has to replace both the old type and the old verdict.
    EXPECT_NE(place(BldType::lumberMill, 5, 12).find(infoBox("Needs forest")), std::string::npos);
    ASSERT_TRUE(c.constructing);
    const std::string out = place(BldType::shack, 1, 1);
    EXPECT_EQ(out.find("infoBox"), std::string::npos) << "the old refusal does not come back: " << out;
    ASSERT_EQ(c.placedLbs.size(), 1u);
    EXPECT_EQ(c.placedLbs[0]->type, 0);
    EXPECT_FALSE(c.constructing);
}

TEST_F(ConstructionPlacement, TurnCountsGoRoundAndOddCoordinatesAreRefused) {
    // Found by fuzzing the console: a count of turns in the trillions spun for minutes.
    const std::string out = g.run("place 16 4 18 4444444444444442\n");
    ASSERT_EQ(c.placedLbs.size(), 1u) << out;
    EXPECT_EQ(c.placedLbs[0]->rotation, 2) << "turned 4444444444444442 mod 4 times";
    // A negative number of turns and a z of 300 are answered with an error object; the building
    // count below shows that neither attempt placed a shack.
    EXPECT_NE(g.run("place 0 5 5 -1\n").find("\"error\""), std::string::npos);
    EXPECT_NE(g.run("place 0 5 300\n").find("\"error\""), std::string::npos);
    EXPECT_EQ(c.placedLbs.size(), 1u);
}

TEST_F(ConstructionPlacement, OriginBelowOneFailsBeforeAnyTileIsRead) {
    c.selectedBld = 0;
    // checkPlacement judges the current preview, so one has to be open before positions are tried.
    c.build();
    ASSERT_TRUE(c.constructing);
    for (auto [x, z] : {std::pair{-1, 5}, {5, -3}, {-40, -40}, {100, 5}, {5, 300}}) {
        // Writes the origin directly, past the view, to reach positions beyond the edges of the
        // map: below zero on either axis or both, and far above the last tile. A check that read
        // the grid before testing the range would index outside it.
        c.placement.nPos = {float(x), 0, float(z)};
        c.checkPlacement();
        EXPECT_FALSE(c.placement.groundOK) << x << " " << z;
        EXPECT_FALSE(c.canConfirm);
    }
    // The verdict is worked out anew on each check, so a valid origin after five bad ones can be
    // confirmed again.
    c.placement.nPos = {5, 0, 5};
    c.checkPlacement();
    EXPECT_TRUE(c.canConfirm);
}

TEST_F(ConstructionPlacement, ANewBuildingStartsWithItsRecordDefaultsAndMarksItsTiles) {
    place(BldType::shack, 5, 6);
    ASSERT_EQ(c.placedLbs.size(), 1u);
    const auto& lb = c.placedLbs[0];
    EXPECT_EQ(lb->id, "5 6");
    EXPECT_EQ(lb->tradeCity, 99);
    EXPECT_EQ(lb->lastTradePartnerSelection, -12);
    EXPECT_TRUE(lb->employed);
    EXPECT_TRUE(lb->active);
    EXPECT_TRUE(lb->placed);
    EXPECT_FALSE(lb->constCompleted);
    // A shack takes 2 months, as its card says, counted from the current total month. That month
    // is read from the running game instead of being assumed.
    EXPECT_EQ(lb->constructionCompletionMonth, g.json("dump TimeScript.totalMonths")["value"].asInt() + 2);
    // The 2 x 2 footprint from 5, 6 covers x 5..6 and z 6..7. Each of these tiles loses clear and
    // gains building.
    for (int x = 5; x <= 6; ++x)
        for (int z = 6; z <= 7; ++z) {
            EXPECT_FALSE(c.tileGrid(x, z).clear);
            EXPECT_TRUE(c.tileGrid(x, z).building);
        }
    // Unturned, the entrance faces -z, so the access tile lies one row before the footprint: z 6 -
    // 1 = 5.
    EXPECT_EQ(lb->accessX, 5);
    EXPECT_EQ(lb->accessZ, 5);
    // Paid at confirmation; under construction it adds nothing else.
    EXPECT_EQ(items.treasury, 250);
    // The fixture starts with 255 silver and 70 lumber; the shack's 5 and 4 leave 250 and 66. Its
    // worker and its -2 authority are not applied yet, hence the unchanged supply of 0 and
    // authority of 15 below.
    EXPECT_EQ(items.lumberStockpile, 66);
    EXPECT_EQ(items.workerSupply, 0);
    EXPECT_EQ(items.authority, 15);
    ASSERT_EQ(c.workerPrioList.size(), 1u);
    // The same shared record, not a copy, so a change made through one list is seen through the
    // other.
    EXPECT_EQ(c.workerPrioList[0], lb);
}

TEST_F(ConstructionPlacement, AccessTileAndFootprintTurnWithTheBuilding) {
    // A 3 x 2 Warehouse: the entrance faces -z, -x, +z, +x in turn.
    const struct {
        // Odd turns swap width and depth. From origin 5, 5 the access tile sits in the middle of
        // the 3-tile front, at offset 1, and one step outside: z 5 - 1 = 4 at rot 0, x 5 - 1 = 4
        // at rot 1, z 5 + 2 = 7 at rot 2 and x 5 + 2 = 7 at rot 3.
        int rot, w, d, ax, az;
    } expect[] = {{0, 3, 2, 6, 4}, {1, 2, 3, 4, 6}, {2, 3, 2, 6, 7}, {3, 2, 3, 7, 6}};
    for (auto e : expect) {
        SCOPED_TRACE(e.rot);
        SetUp();
        // With the flag set this is no longer the free first warehouse, so it is placed at its
        // normal price.
        c.hasBuiltWarehouse = true;
        place(BldType::warehouse, 5, 5, e.rot);
        ASSERT_EQ(c.placedLbs.size(), 1u);
        const auto& lb = c.placedLbs[0];
        EXPECT_EQ(lb->width, e.w);
        EXPECT_EQ(lb->depth, e.d);
        EXPECT_EQ(lb->accessX, e.ax);
        EXPECT_EQ(lb->accessZ, e.az);
    }
}

TEST_F(ConstructionPlacement, RotatingASquarePreviewKeepsItsSize) {
    c.selectedBld = 0;
    c.build();
    // Five turns go past the full circle: the fourth returns to 0 and the fifth gives 1.
    for (int i = 1; i <= 5; ++i) {
        c.rotateBld();
        EXPECT_EQ(c.instLb->rotation, i % 4);
        EXPECT_EQ(c.instLb->width, 2);
        EXPECT_EQ(c.instLb->depth, 2);
    }
    c.cancelBld();
    EXPECT_FALSE(c.constructing);
    EXPECT_TRUE(c.placedLbs.empty());
    // Opening, turning and cancelling a preview costs nothing; payment comes with the
    // confirmation.
    EXPECT_EQ(items.treasury, 255);
}

TEST_F(ConstructionPlacement, TurningAnOblongPreviewKeepsItsOriginAndChecksAgain) {
    c.hasBuiltWarehouse = true;
    c.tileGrid(6, 7).clear = false;  // only the turned 2 x 3 footprint reaches this tile
    c.selectedBld = 10;
    c.build();
    // The origin is the view centre less half the footprint: 6.5 - 1.5 = 5 and 6 - 1 = 5.
    c.setViewCenter(6.5f, 6);  // origin 5, 5 for the 3 x 2 footprint
    g.game->frame(1.0 / 30);
    EXPECT_TRUE(c.canConfirm);
    c.rotateBld();
    EXPECT_EQ(c.instLb->width, 2);
    EXPECT_EQ(c.instLb->depth, 3);
    // Already false before the next frame, so rotateBld runs the ground check itself. The 2 x 3
    // footprint covers z 5..7 and takes in the blocked tile 6, 7.
    EXPECT_FALSE(c.canConfirm);
    g.game->frame(1.0 / 30);
    // The view centre has not moved, so the frame must not derive the origin again. With the
    // turned size it would be 6.5 - 1 = 5.5, rounded to 6, and 6 - 1.5 = 4.5, rounded to 4, and
    // the preview would jump to 6, 4.
    EXPECT_EQ(c.instLb->xPos, 5);
    EXPECT_EQ(c.instLb->zPos, 5);
    c.rotateBld();
    EXPECT_TRUE(c.canConfirm);
    c.cancelBld();
}

TEST_F(ConstructionPlacement, SiteLimitsAndPricesRefuseTheBuildButton) {
    struct Case {
        const char* name;
        // Takes the fixture as a parameter and runs after SetUp, which would otherwise wipe out
        // the changes it makes.
        std::function<void(ConstructionPlacement&)> setup;
        int type;
        const char* refusal;
    };
    // An access count of 0 gives "No ...!", while a count used up by standing buildings gives "No
    // ... left!". Missing silver has a message of its own; lumber and sculptures share the one
    // about resources.
    const Case cases[] = {
        {"no fertile land", [](ConstructionPlacement& p) { p.c.fertileAccess = 0; }, 7, "No fertile land!"},
        {"fertile sites used by a farm and a herder",
         [](ConstructionPlacement& p) {
             // Farm, grove and herder draw on the same fertile sites: one farm and one herder use
             // up the 2 of this map, so a grove, type 7, is refused.
             p.c.nrOfBlds[6] = 1;
             p.c.nrOfBlds[17] = 1;
         },
         7, "No fertile land left!"},
        {"no forests", [](ConstructionPlacement& p) { p.c.lumberAccess = 0; }, 13, "No forests!"},
        {"every forest used", [](ConstructionPlacement& p) { p.c.nrOfBlds[13] = 1; }, 13, "No forests left!"},
        {"no marble", [](ConstructionPlacement& p) { p.c.marbleAccess = 0; }, 14, "No marble deposits!"},
        {"every quarry site used",
         [](ConstructionPlacement& p) {
             p.c.marbleAccess = 2;
             p.c.nrOfBlds[14] = 2;
         },
         14, "No marble deposits left!"},
        {"no copper", [](ConstructionPlacement& p) { p.c.bronzeAccess = 0; }, 15, "No copper deposits!"},
        {"every smelter site used",
         [](ConstructionPlacement& p) {
             p.c.bronzeAccess = 1;
             p.c.nrOfBlds[15] = 1;
         },
         15, "No copper deposits left!"},
        {"no fishing spots", [](ConstructionPlacement& p) { p.c.fishAccess = 0; }, 16, "No fishing spots!"},
        {"every fishing spot used", [](ConstructionPlacement& p) { p.c.nrOfBlds[16] = 9; }, 16,
         "No fishing spots left!"},
        {"no strategic location", [](ConstructionPlacement& p) { p.c.towerAccess = 0; }, 24,
         "No strategic locations!"},
        {"every strategic location used",
         [](ConstructionPlacement& p) {
             p.c.towerAccess = 1;
             p.c.nrOfBlds[24] = 1;
         },
         24, "No strategic locations left!"},
        {"4 silver for a shack", [](ConstructionPlacement& p) { p.items.treasury = 4; }, 0,
         "Not enough silver!"},
        {"3 lumber for a shack", [](ConstructionPlacement& p) { p.items.lumberStockpile = 3; }, 0,
         "Not enough resources!"},
        {"no sculpture for a monument", [](ConstructionPlacement& p) { p.items.sculptureStockpile = 0; }, 9,
         "Not enough resources!"},
        {"a level-1 palace stands",
         [](ConstructionPlacement& p) {
             // Enough marble is given so that the refusal comes from the standing palace and not
             // from the price. Type 26 blocks type 4 although the two have separate counters.
             p.items.marbleStockpile = 50;
             p.c.nrOfBlds[26] = 1;
         },
         4, "Can only have one palace!"},
        {"a palace stands, in free mode",
         [](ConstructionPlacement& p) {
             // Free mode lifts prices and site limits, but the limit of one palace still holds.
             GlobalScript::r->freeMode = true;
             p.c.nrOfBlds[4] = 1;
         },
         4, "Can only have one palace!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // Cleared before the setup and again after the case, because one of the setups turns the
        // global flag on.
        GlobalScript::r->freeMode = false;
        k.setup(*this);
        c.selectedBld = k.type;
        // Called through the console so that the info box can be read from the output; calling
        // c.build() directly would give no text to search.
        const std::string out = g.run("call ConstructionScript.build\n");
        EXPECT_NE(out.find(infoBox(k.refusal)), std::string::npos) << out;
        EXPECT_FALSE(c.constructing);
        GlobalScript::r->freeMode = false;
    }
}

TEST_F(ConstructionPlacement, FarmsRefusedWhereCropsCannotGrowButGrovesAndHerdersAllowed) {
    // Changes the shared episode record, so the last line of the test has to put it back.
    GlobalScript::r->currentEpisode().canHaveFarms = false;
    c.selectedBld = 6;
    EXPECT_NE(g.run("call ConstructionScript.build\n").find(infoBox("Crops can't grow here!")),
              std::string::npos);
    EXPECT_FALSE(c.constructing);
    // The grove and the herder use fertile sites like the farm, but the crop rule does not stop
    // them.
    for (int type : {7, 17}) {
        c.selectedBld = type;
        c.build();
        EXPECT_TRUE(c.constructing) << type;
        // Without this, constructing would still be true from the grove when the herder is
        // checked, and the second round would prove nothing.
        c.cancelBld();
    }
    GlobalScript::r->currentEpisode().canHaveFarms = true;
}

TEST_F(ConstructionPlacement, FreeModeSkipsSitesAndPrices) {
    GlobalScript::r->freeMode = true;
    // No silver, no lumber and no forest sites: outside free mode each of these would stop the
    // mill. The tiles at 15, 2 are still forest, so the ground check has no reason to refuse.
    items.treasury = 0;
    items.lumberStockpile = 0;
    c.lumberAccess = 0;
    c.nrOfBlds[13] = 0;
    place(BldType::lumberMill, 15, 2);
    // Cleared before the ASSERT, which leaves the test at once when it fails and would otherwise
    // leave the global flag on.
    GlobalScript::r->freeMode = false;
    ASSERT_EQ(c.placedLbs.size(), 1u);
    EXPECT_EQ(items.treasury, 0);
}

TEST_F(ConstructionPlacement, BuildWithNothingSelectedDoesNothing) {
    c.selectedBld = 99;
    // Compares the entire output, so an info box or another event line would fail the test as
    // well.
    EXPECT_EQ(g.run("call ConstructionScript.build\n"),
              "{\"call\":\"ConstructionScript.build\",\"result\":null}\n");
    EXPECT_FALSE(c.constructing);
    EXPECT_FALSE(eng::Engine::r->ui.shown("buildControls"));
}

TEST_F(ConstructionPlacement, TheFirstWarehouseIsFreeTheSecondIsNot) {
    // With an empty treasury the warehouse can only go through if nothing is charged; the 70
    // lumber below stay untouched too.
    items.treasury = 0;
    place(BldType::warehouse, 5, 5);
    ASSERT_EQ(c.placedLbs.size(), 1u);
    EXPECT_TRUE(c.hasBuiltWarehouse);
    EXPECT_EQ(items.treasury, 0);
    EXPECT_EQ(items.lumberStockpile, 70);
    // The second one must be paid for, even after the first is gone.
    c.currentLb = c.placedLbs[0];
    c.demolitionQuote(c.currentLb);
    // Below the warehouse's price of 10 silver, so the next attempt is refused if the free offer
    // is really spent. That depends on hasBuiltWarehouse and not on how many warehouses stand.
    items.treasury = 3;
    c.demolishBld();
    ASSERT_TRUE(c.placedLbs.empty());
    EXPECT_NE(place(BldType::warehouse, 10, 10).find(infoBox("Not enough silver!")), std::string::npos);
    // Set anew so that the silver check, 50 - 10 = 40, does not depend on what the demolition did
    // to the treasury. The lumber is left alone: a third of 10, rounded down to 3, came back
    // although the first warehouse cost nothing.
    items.treasury = 50;
    place(BldType::warehouse, 10, 10);
    ASSERT_EQ(c.placedLbs.size(), 1u);
    EXPECT_EQ(items.treasury, 40);
    // 70, plus a third of the catalogue price back from the demolition, minus the price.
    EXPECT_EQ(items.lumberStockpile, 70 + 3 - 10);
}

TEST_F(ConstructionPlacement, ConfirmationTestsThePriceAgain) {
    c.selectedBld = 0;
    c.build();
    ASSERT_TRUE(c.constructing);
    // build() has already accepted the price with a full treasury. Confirming has to compare it
    // again, or the city would pay 5 silver out of 2.
    items.treasury = 2;  // spent while the preview was being moved
    c.setViewCenter(6, 6);
    g.game->frame(1.0 / 30);
    const std::string out = g.run("call ConstructionScript.confirmBld\n");
    EXPECT_NE(out.find(infoBox("Not enough silver!")), std::string::npos) << out;
    EXPECT_TRUE(c.placedLbs.empty());
    EXPECT_EQ(items.treasury, 2);
    // The refusal comes before the tiles are marked: the preview's origin is 6 - 1 = 5 on both
    // axes, and that tile is still clear.
    EXPECT_TRUE(c.tileGrid(5, 5).clear);
}

TEST_F(ConstructionPlacement, BuildingsWithoutConstructionTimeAreFinishedAtOnce) {
    // Completion has to happen inside the confirmation here; the test makes no complete() call,
    // yet the building is finished and counted among the completed ones.
    for (int type : {5, 25, 28}) {
        SCOPED_TRACE(type);
        SetUp();
        place(type, 5, 5);
        ASSERT_EQ(c.placedLbs.size(), 1u);
        EXPECT_TRUE(c.placedLbs[0]->constCompleted);
        EXPECT_EQ(c.nrOfBldsCompl[type], 1);
        EXPECT_EQ(c.placedLbs[0]->nextProduction, 0);
    }
}

TEST_F(ConstructionPlacement, BarracksKeepsItsArmyCapacityWhenIdle) {
    place(BldType::barracks, 5, 5);
    ASSERT_EQ(c.placedLbs.size(), 1u);
    // Taken after the placement but before completion, so the differences below belong to
    // completion alone.
    const int army = items.maxArmySize, demand = items.workerDemand;
    complete(c.placedLbs[0]);
    EXPECT_EQ(items.maxArmySize, army + 15);
    EXPECT_EQ(items.workerDemand, demand + 1);
    // Its workers leave: effects of being active go, what came with its existence stays.
    c.reverseImmidiateBldEffects(c.placedLbs[0], false);
    EXPECT_EQ(items.maxArmySize, army + 15);
    EXPECT_EQ(items.workerDemand, demand + 1);
}

TEST_F(ConstructionPlacement, HousesAlternateTheirLooks) {
    place(BldType::shack, 5, 5);
    place(BldType::shack, 8, 5);
    place(BldType::shack, 11, 5);
    ASSERT_EQ(c.placedLbs.size(), 3u);
    // The look switches between 0 and 1 with each further shack, so the third one is back at 0.
    EXPECT_EQ(c.placedLbs[0]->variant, 0);
    EXPECT_EQ(c.placedLbs[1]->variant, 1);
    EXPECT_EQ(c.placedLbs[2]->variant, 0);
}

TEST_F(ConstructionPlacement, TheTutorialWantsItsFirstShackInTheMarketZone) {
    // In this step a shack is refused on tiles outside a market zone, even though the ground
    // itself is fine.
    TutorialScript::r->tutorialActive = true;
    TutorialScript::r->currentStep = 3;
    EXPECT_NE(place(BldType::shack, 15, 15).find(infoBox("Build in market zone!")), std::string::npos);
    c.cancelBld();
    EXPECT_TRUE(c.placedLbs.empty());
    place(BldType::market, 5, 5);
    // The market is completed before the shack is tried again, so that its zone reaches the
    // neighbouring tiles.
    complete(c.placedLbs[0]);
    place(BldType::shack, 8, 5);
    EXPECT_EQ(c.placedLbs.size(), 2u);
    TutorialScript::r->tutorialActive = false;
}

TEST_F(ConstructionPlacement, PreviewFollowsTheViewAndChecksOnlyWhenItMoves) {
    c.selectedBld = 0;
    c.build();
    c.setViewCenter(6.2f, 6.9f);  // origin round(5.2), round(5.9) = 5, 6
    // setViewCenter moves the view; the preview takes its new origin when a frame runs, so each
    // move is followed by one.
    g.game->frame(1.0 / 30);
    EXPECT_EQ(c.instLb->xPos, 5);
    EXPECT_EQ(c.instLb->zPos, 6);
    EXPECT_TRUE(c.canConfirm);
    // Halves round to even: 4.5 goes to 4, 5.5 to 6.
    c.setViewCenter(5.5f, 7.5f);
    g.game->frame(1.0 / 30);
    EXPECT_EQ(c.instLb->xPos, 4);
    EXPECT_EQ(c.instLb->zPos, 6);
    c.cancelBld();
}

}  // namespace
