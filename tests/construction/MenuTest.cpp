// The construction menu's card, its price lines, and taps on buildings and resources.
#include "ConstructionFixture.h"
#include "engine/Engine.h"
#include "presentation/StandardColors.h"

namespace {

// Drives the construction menu the way a player would and compares the texts, button names and
// selection that come back. A test picks a building type with selectBld, changes the ledger or the
// free-mode flag, and reads the "bldInfo" panel, colour and sprite tags included. After a ledger
// change the card needs an updateBuildReqs call before its price text is read again. The later
// tests turn to category panels, press timing and the selection frame. The ledger, the free-mode
// flag and the selection are shared state, so the order of calls inside a test matters.
class ConstructionMenu : public ConstructionFixture {
  public:
    // Returns a copy of the text as it stands now, so call it again after a refresh instead of
    // keeping an earlier result.
    std::string label(const char* name) { return eng::Engine::r->ui.panel("bldInfo").label(name).text; }
};

TEST_F(ConstructionMenu, TheFirstWarehouseIsAnnouncedFreeUntilOneIsPlaced) {
    c.selectBld(10);
    EXPECT_EQ(label("reqs"), "Construction\n<size=28>First one is free");
    place(BldType::warehouse, 5, 5);
    EXPECT_EQ(c.selectedBld, 10);
    EXPECT_EQ(label("reqs").rfind("Construction", 0), 0u);
    // No selectBld or updateBuildReqs call stands between the placement and these reads, so the
    // placement itself must have refreshed the card. Searching for a part of the text leaves the
    // colour tags around the amounts out of the check.
    EXPECT_NE(label("reqs").find("10  <sprite=8>"), std::string::npos);
    EXPECT_NE(label("reqs").find("10  <sprite=3>"), std::string::npos);
}

TEST_F(ConstructionMenu, PriceLinesTurnRedWhereTheCityCannotPay) {
    const std::string green = StandardColors::r->goodGreenTxt, red = StandardColors::r->badRedTxt;
    // One silver short of the shack's price of 5, while the starting lumber covers its 4: one red
    // line with an x and one green line with a bullet.
    items.treasury = 4;
    c.selectBld(0);
    EXPECT_EQ(label("reqs"),
              "Construction" + red + "\nx  </color>5  <sprite=8>" + green + "\n•  </color>4  <sprite=3>");
    // Now lumber is one short as well. Type 0 is still selected, so updateBuildReqs is enough to
    // rewrite the lines.
    items.lumberStockpile = 3;
    c.updateBuildReqs(0);
    EXPECT_EQ(label("reqs"),
              "Construction" + red + "\nx  </color>5  <sprite=8>" + red + "\nx  </color>4  <sprite=3>");
    // The flag is global, so it is cleared as soon as the label is written; the label keeps the
    // text from the moment of the update.
    GlobalScript::r->freeMode = true;
    c.updateBuildReqs(0);
    GlobalScript::r->freeMode = false;
    EXPECT_EQ(label("reqs"), "Construction\n<size=28>" + green + "Free mode!");
}

// The menu's cards read the same prices as the card's lines, without touching the ledger.
TEST_F(ConstructionMenu, PriceLinesForEveryCardAreMarkedAgainstTheLedger) {
    items.treasury = 4;
    items.lumberStockpile = 10;
    auto lines = c.priceLines(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].good, "silver");
    EXPECT_EQ(lines[0].amount, 5);
    EXPECT_FALSE(lines[0].affordable);
    EXPECT_EQ(lines[1].good, "lumber");
    EXPECT_EQ(lines[1].amount, 4);
    EXPECT_TRUE(lines[1].affordable);
    EXPECT_EQ(items.treasury, 4);  // asking changes nothing
    EXPECT_EQ(items.lumberStockpile, 10);
    // Price 5 against treasury 5: the comparison is "at least", not "more than".
    items.treasury = 5;
    EXPECT_TRUE(c.priceLines(0)[0].affordable);  // exactly the price is enough
    EXPECT_TRUE(c.freeBuildNote(0).empty());

    // A free building has no price lines; freeBuildNote carries the reason instead. The two are
    // checked as a pair, here and in free mode.
    EXPECT_TRUE(c.priceLines(10).empty());
    EXPECT_EQ(c.freeBuildNote(10), "First one is free");
    GlobalScript::r->freeMode = true;
    EXPECT_TRUE(c.priceLines(0).empty());
    EXPECT_EQ(c.freeBuildNote(0), "Free mode!");
    GlobalScript::r->freeMode = false;
    // Ids outside the catalogue give an empty list, so callers need not check the range first.
    EXPECT_TRUE(c.priceLines(-1).empty());
    EXPECT_TRUE(c.priceLines(99).empty());
}

TEST_F(ConstructionMenu, CardTexts) {
    struct Case {
        int type;
        const char* description;
        const char* time;
    };
    // Producers read "inputs --> output / months", and a producer without inputs starts at the
    // output. The houses 2, 1 and 0 yield 6, 3 and 1 silver a year and list what they consume
    // instead of a worker. Type 10 has an empty description but still shows its time.
    const Case cases[] = {
        {19, "1 <sprite=3>  1 <sprite=5>   -->    1 <sprite=6> / 3 m\nNeeds  1  worker", "4\nmonths"},
        {23, "1 <sprite=6>   -->    1 <sprite=9> / 3 m\nNeeds  1  worker", "4\nmonths"},
        {13, "8 <sprite=3> / 12 m\nNeeds  1  worker", "3\nmonths"},
        {2, "6 <sprite=8> / 12 m\n<size=29>Consumes  1  <sprite=0>  1 <sprite=1>  1 <sprite=2>", "4\nmonths"},
        {1, "3 <sprite=8> / 12 m\n<size=29>Consumes  1  <sprite=0>  1 <sprite=1>", "3\nmonths"},
        {0, "1 <sprite=8> / 12 m\n<size=29>Consumes  1  <sprite=0>", "2\nmonths"},
        {21, "Prevents fires.\nNeeds  1  worker", "3\nmonths"},
        {25, "Decoration", "0\nmonths"},
        {10, "", "3\nmonths"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        c.selectBld(k.type);
        EXPECT_EQ(label("description"), k.description);
        EXPECT_EQ(label("time"), k.time);
        EXPECT_EQ(c.selectedBld, k.type);
    }
    // Changes the catalogue entry of type 25 in place. The table above expects the plural for its
    // 0 months; a time of 1 takes the singular.
    c.bldTypes[BldType::square].constTime = 1;
    c.selectBld(25);
    EXPECT_EQ(label("time"), "1\nmonth");
}

TEST_F(ConstructionMenu, EffectLines) {
    // The colour follows the sign of the effect: the shack's worker is green, its -2 authority
    // red. Army capacity is written with a plus, the park's 3 authority without one.
    const std::string green = StandardColors::r->goodGreenTxt, red = StandardColors::r->badRedTxt;
    c.selectBld(0);
    EXPECT_EQ(label("title"),
              "<b>Shack</b><size=29>" + green + "\n1  worker      </color>" + red + "-2  authority</color>");
    c.selectBld(23);
    EXPECT_EQ(label("title"), "<b>Barracks</b><size=29>" + green + "\n+15  army capacity</color>");
    c.selectBld(8);
    EXPECT_EQ(label("title"), "<b>Park</b><size=29>" + green + "\nCreates a fancy area</color>" + green +
                                  "\n3  authority</color>");
}

TEST_F(ConstructionMenu, CategoriesAndTheTutorialsButtonPositions) {
    c.openBldCatPanel();
    c.openCat(2);
    EXPECT_TRUE(eng::Engine::r->ui.shown("bldCat2"));
    EXPECT_FALSE(eng::Engine::r->ui.shown("bldCat0"));
    EXPECT_EQ(eng::Engine::r->ui.panel("buildMenu").label("catTitle").text, "Administration");
    // Pins buttons by category and position, because the tutorial depends on those places. Moving
    // a building within its category breaks a row here even if the menu still works.
    const struct {
        int cat, pos;
        const char* name;
    } positions[] = {{0, 3, "Market"},        {0, 0, "Shack"},     {2, 2, "Fire station"},
                     {1, 5, "Fishery"},       {2, 3, "Warehouse"}, {1, 2, "Lumber mill"},
                     {2, 1, "Trade station"}, {2, 0, "Palace"},    {1, 8, "Weaponsmith"},
                     {3, 0, "Modest temple"}};
    for (auto p : positions) {
        auto& b = eng::Engine::r->ui.panel(ConstructionScript::catPanelName(p.cat))
                      .button(ConstructionScript::catButtonName(p.pos));
        EXPECT_EQ(b.label, p.name);
    }
    // Position 2 of category 2 is the fire station in the table above, so the press must select
    // type 21.
    EXPECT_TRUE(eng::Engine::r->ui.press("bldCat2", "pos2"));
    EXPECT_EQ(c.selectedBld, 21);
    c.closeBldCatPanel(true);
    EXPECT_FALSE(eng::Engine::r->ui.shown("buildMenu"));
    EXPECT_FALSE(eng::Engine::r->ui.shown("bldCat2"));
}

TEST_F(ConstructionMenu, OnlyAShortPressOnABuildingOpensItsPanel) {
    place(BldType::shack, 5, 5);
    auto lb = c.placedLbs[0];
    c.bldPressDown(lb);
    // Held for 0.25 seconds the press is too long, and 0.1 seconds below is short enough; the
    // limit lies between the two.
    g.game->advance(0.25);
    c.bldPressUp(lb);
    EXPECT_EQ(c.currentLb, nullptr);
    c.bldPressDown(lb);
    g.game->advance(0.1);
    c.bldPressUp(lb);
    EXPECT_EQ(c.currentLb, lb);
    c.closeBldPanel();
    // Cleared by hand so that the nullptr check after the next tap tells about that tap and not
    // about the panel opened before.
    c.currentLb = nullptr;
    // While a preview is being placed, taps open nothing.
    c.selectedBld = 0;
    c.build();
    g.run("tap 5 5\n");
    EXPECT_EQ(c.currentLb, nullptr);
    c.cancelBld();
    g.run("tap 5 5\n");
    EXPECT_EQ(c.currentLb, lb);
}

TEST_F(ConstructionMenu, SelectionFrameLeavesOutTheMargin) {
    // Raises the marble stock so that the price does not stop the palace.
    items.marbleStockpile = 50;
    place(BldType::palace, 5, 5);
    c.currentLb = c.placedLbs[0];
    c.displayBldInd();
    const eng::SceneNode* f = eng::Engine::r->scene.get(c.selectionFrame);
    ASSERT_NE(f, nullptr);
    // The palace covers 6 x 6 tiles from 5, 5. Leaving out one tile on each side gives a corner at
    // 5 + 1 = 6 and a size of 6 - 2 = 4.
    EXPECT_EQ(f->pos.x, 6);
    EXPECT_EQ(f->pos.z, 6);
    EXPECT_FLOAT_EQ(f->pos.y, 0.15f);
    EXPECT_EQ(f->scale.x, 4);
    EXPECT_EQ(f->scale.z, 4);
}

}  // namespace
