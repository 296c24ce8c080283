// The catalogue's derived values and the template families that upgrades and site counts rely on.
#include <set>

#include "ConstructionFixture.h"

namespace {

using ConstructionCatalogue = ConstructionFixture;

// Expected prices are computed from the base palace and the upgrade price fields, so a change to
// either must carry through to both upper levels. Only silver and marble grow with the level;
// lumber and sculptures stay at the base amount.
TEST_F(ConstructionCatalogue, UpperPalaceLevelsCostTheBasePlusTheirUpgrades) {
    // A palace built at level L costs the base palace plus L expansions at the palace panel's
    // price: building it higher is never cheaper or dearer than expanding it there.
    const Building& p0 = c.bldTypes[BldType::palace];
    // Indexed by level - 1: level 1 is kind 26 and adds one upgrade price, level 2 is kind 27 and
    // adds two.
    const int levels[] = {26, 27};
    for (int level = 1; level <= 2; ++level) {
        const Building& p = c.bldTypes[levels[level - 1]];
        EXPECT_EQ(p.constMoney, p0.constMoney + level * c.palaceUpgradeCostsMoney) << "level " << level;
        EXPECT_EQ(p.constMarble, p0.constMarble + level * c.palaceUpgradeCostsMarble) << "level " << level;
        EXPECT_EQ(p.constLumber, p0.constLumber) << "level " << level;
        EXPECT_EQ(p.constSculptures, p0.constSculptures) << "level " << level;
    }
    const Building& p1 = c.bldTypes[BldType::palaceLv1];
    const Building& p2 = c.bldTypes[BldType::palaceLv2];
    EXPECT_EQ(p1.authorityIncr, 16);
    EXPECT_EQ(p2.authorityIncr, 20);
}

// Three entries share the name "Palace", so the name alone cannot tell them apart; the type field
// is compared with the index as well, which catches records that have changed places.
TEST_F(ConstructionCatalogue, BldTypeNamesTheCatalogueInOrder) {
    const std::pair<int, const char*> kinds[] = {
        {BldType::shack, "Shack"},
        {BldType::abode, "Abode"},
        {BldType::residence, "Residence"},
        {BldType::market, "Market"},
        {BldType::palace, "Palace"},
        {BldType::tree, "Tree"},
        {BldType::farm, "Farm"},
        {BldType::oliveGrove, "Olive grove"},
        {BldType::park, "Park"},
        {BldType::monument, "Monument"},
        {BldType::warehouse, "Warehouse"},
        {BldType::modestTemple, "Modest temple"},
        {BldType::grandTemple, "Grand temple"},
        {BldType::lumberMill, "Lumber mill"},
        {BldType::marbleQuarry, "Marble quarry"},
        {BldType::bronzeSmelter, "Bronze smelter"},
        {BldType::fishery, "Fishery"},
        {BldType::herder, "Herder"},
        {BldType::sculptor, "Sculptor"},
        {BldType::weaponsmith, "Weaponsmith"},
        {BldType::tradeStation, "Trade station"},
        {BldType::fireStation, "Fire station"},
        {BldType::theatre, "Theatre"},
        {BldType::barracks, "Barracks"},
        {BldType::tower, "Tower"},
        {BldType::square, "Square"},
        {BldType::palaceLv1, "Palace"},
        {BldType::palaceLv2, "Palace"},
        {BldType::column, "Column"},
        {BldType::fountain, "Fountain"},
        {BldType::mint, "Mint"},
    };
    // Asserted, not just expected, so that a catalogue of the wrong size stops the test before the
    // loop indexes it.
    ASSERT_EQ(c.bldTypes.size(), static_cast<size_t>(BldType::count));
    for (const auto& [kind, name] : kinds) {
        EXPECT_EQ(c.bldTypes[kind].bldName, name) << kind;
        EXPECT_EQ(c.bldTypes[kind].type, kind) << name;
    }
}

TEST_F(ConstructionCatalogue, FootprintFamilies) {
    // Only the product is compared, so a family may hold different shapes of equal area.
    auto area = [&](int t) { return c.bldTypes[t].width * c.bldTypes[t].depth; };
    for (int t : {6, 7, 17}) EXPECT_EQ(area(t), 16) << t;
    for (int t : {13, 14, 15, 24}) EXPECT_EQ(area(t), 4) << t;
    // Upgrades replace one kind by the next at the same origin and rotation.
    for (int t : {1, 2}) {
        // Both sides must match the shack's, not just the area; otherwise an upgrade in place
        // would cover tiles the old building did not hold, or leave some behind.
        EXPECT_EQ(c.bldTypes[t].width, c.bldTypes[BldType::shack].width);
        EXPECT_EQ(c.bldTypes[t].depth, c.bldTypes[BldType::shack].depth);
    }
    // Equal sides mean that a quarter turn leaves the footprint's size unchanged.
    EXPECT_EQ(c.bldTypes[BldType::shack].width, c.bldTypes[BldType::shack].depth);
    for (int t : {26, 27}) {
        EXPECT_EQ(c.bldTypes[t].width, c.bldTypes[BldType::palace].width);
        EXPECT_EQ(c.bldTypes[t].depth, c.bldTypes[BldType::palace].depth);
    }
    // The margin ring: two more than the model in each direction.
    for (int t = 0; t < ConstructionScript::nrOfTemplates; ++t) {
        const BldTemplate& tpl = ConstructionScript::bldTemplate(t);
        // One tile on each side adds two per direction: a 2 by 2 model with a margin takes up 4 by
        // 4 tiles.
        const int extra = ConstructionScript::hasMargin(t) ? 2 : 0;
        // Kind 16 is left out of this rule; the fishery's size is pinned by literal values after
        // the loop.
        if (t == 16) continue;
        EXPECT_EQ(c.bldTypes[t].width, tpl.modelWidth + extra) << t;
        EXPECT_EQ(c.bldTypes[t].depth, tpl.modelDepth + extra) << t;
    }
    EXPECT_EQ(c.bldTypes[BldType::fishery].width, 2);
    EXPECT_EQ(c.bldTypes[BldType::fishery].depth, 1);
    EXPECT_TRUE(c.bldTypes[BldType::fishery].coastal);
}

TEST_F(ConstructionCatalogue, EveryKindHasItsPlaceAndItsEntranceOutsideItsFootprint) {
    // Holds the menu places taken so far as pairs of category and position. Inserting a pair that
    // is already there returns false in second, so two kinds on one place fail at the later one.
    std::set<std::pair<int, int>> used;
    for (int t = 0; t < ConstructionScript::nrOfTemplates; ++t) {
        const BldTemplate& tpl = ConstructionScript::bldTemplate(t);
        const Building& b = c.bldTypes[t];
        EXPECT_EQ(b.type, t);
        EXPECT_NE(b.bldName, "placeholder");
        // Categories above 3 are not menu places, so their positions may repeat.
        if (tpl.category <= 3) {
            EXPECT_TRUE(used.insert({tpl.category, tpl.position}).second) << t;
        }
        // Access is measured from the footprint's origin corner, and one coordinate beyond the
        // footprint is enough. The far edge itself does not count as outside: for a 4 by 4
        // building, x = 5 passes whatever z is, while (4, 2) fails.
        const bool outside =
            tpl.access.x < 0 || tpl.access.z < 0 || tpl.access.x > b.width || tpl.access.z > b.depth;
        EXPECT_TRUE(outside) << t;
        for (const TemplatePoint& p : tpl.pathMarkers) {
            // The reverse of the entrance rule: a marker has to lie strictly inside, so one on the
            // edge fails too.
            EXPECT_TRUE(p.x > 0 && p.z > 0 && p.x < b.width && p.z < b.depth) << t;
        }
    }
    // Upgrade levels are reached from the building itself, not from the menu.
    EXPECT_GT(ConstructionScript::bldTemplate(BldType::palaceLv1).category, 3);
    EXPECT_GT(ConstructionScript::bldTemplate(BldType::palaceLv2).category, 3);
}

// Spoils two fields and defines the types again. The stray values must be overwritten, and the
// sizes must still be 31, which shows that a repeated call replaces the entries and does not
// append to them.
TEST_F(ConstructionCatalogue, CatalogueReturnsToItsDefaults) {
    c.bldTypes[BldType::shack].outputAmount = 9;
    c.bldTypes[BldType::palace].constMoney = 1;
    c.defineBuildingTypes();
    EXPECT_EQ(c.bldTypes[BldType::shack].outputAmount, 1);
    EXPECT_EQ(c.bldTypes[BldType::palace].constMoney, 25);
    EXPECT_EQ(c.bldTypes.size(), 31u);
    EXPECT_EQ(c.nrOfBlds.size(), 31u);
}

TEST_F(ConstructionCatalogue, TheDumpCarriesRecordsAndReferences) {
    place(BldType::shack, 5, 17);
    // The same record now sits in two lists, which the dump treats differently: placedLbs prints
    // it in full, while earthQuakeBlds prints only its id as a reference.
    c.earthQuakeBlds.push_back(c.placedLbs[0]);
    const eng::Json lbs = g.json("dump ConstructionScript.placedLbs")["value"];
    ASSERT_EQ(lbs.size(), 1u);
    EXPECT_EQ(lbs.at(0)["id"].asString(), "5 17");
    // The order of the members is part of the output too, so the first and the last are pinned.
    EXPECT_EQ(lbs.at(0).members().front().first, "id");
    EXPECT_EQ(lbs.at(0).members().back().first, "lastTradePartnerSelection");
    EXPECT_EQ(g.json("dump ConstructionScript.earthQuakeBlds")["value"].at(0).asString(), "5 17");
    EXPECT_EQ(g.json("dump ConstructionScript.bldTypes")["value"].at(12)["bldName"].asString(),
              "Grand temple");
    // A reference to no building becomes a JSON null, not an empty id.
    EXPECT_EQ(ConstructionScript::lbRef(nullptr).isNull(), true);
}

}  // namespace
