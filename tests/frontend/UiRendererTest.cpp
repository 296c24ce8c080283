// The interface renderer without a GL context: the rich-text layout, the layout table, and the
// frame it builds from the UI model (bubbles merging and collecting, one modal, words for
// unlabelled controls, clicks kept off the city).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TempRoot.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Files.h"
#include "engine/UiModel.h"
#include "frontend/UiRenderer.h"
#include "frontend/ui/Font.h"
#include "frontend/ui/LayoutTable.h"
#include "frontend/ui/Text.h"
#include "gameflow/Game.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"

namespace fs = std::filesystem;
using namespace frontend;

namespace {

// Tests the text layout, the colour helper and the layout table on their own first, then whole
// frames built from a started game's UI model. The frame tests share one fixture: a test changes
// the model or the script objects behind it, builds a frame, and reads the outcome from the JSON
// layout report, from the draw list or from what a pointer event did. Each test builds a frame
// before it sends pointer or wheel events, and again after it changes the model. One test leaves
// the fixture aside and pipes a command into the game binary.
const char* kBody = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Gives each test a loaded font and a layout over it. Only the body face is looked for before
// loading: without it the test is skipped, while a missing bold face fails it.
class RichTextLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kBody)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ASSERT_TRUE(font.load({kBody}, {kBold}, {kBold}));
    }
    ui::Font font;
    // Must stay below font, since members are built in the order they are declared and this one is
    // built from it. The font's faces are loaded later, in SetUp.
    ui::TextLayout text{font};
    // The default width is so large that only written line breaks start a new line; a test of
    // wrapping passes its own width.
    ui::TextStyle style(float width = 1e9f) {
        ui::TextStyle s;
        s.size = 16;
        s.maxWidth = width;
        return s;
    }
};

}  // namespace

TEST_F(RichTextLayout, DrawsTheWordsWithoutMarkupAndListsInlineIcons) {
    // The markup is untidy on purpose of the case: the size tag is never closed, and a second
    // colour opens before the first has ended. No tag may reach the plain text even so.
    const ui::TextBlock& b = text.layout(
        "<b>Demolish</b><size=28>\n<color=#CD6868>-5 <sprite=8><color=#67BA46>   +3 <sprite=3></color>",
        style());
    EXPECT_EQ(b.plain.find('<'), std::string::npos) << b.plain;
    EXPECT_NE(b.plain.find("Demolish"), std::string::npos);
    EXPECT_NE(b.plain.find("-5"), std::string::npos);
    ASSERT_EQ(b.sprites.size(), 2u);
    EXPECT_EQ(b.sprites[0], 8);
    EXPECT_EQ(b.sprites[1], 3);
    ASSERT_EQ(b.icons.size(), 2u);
    // Icon names run parallel to the sprite numbers, in reading order: sprite 8 is silver and
    // sprite 3 is lumber.
    EXPECT_EQ(b.icons[0].name, "silver");
    EXPECT_EQ(b.icons[1].name, "lumber");
    // An unknown tag is the rules' own text, kept as written.
    EXPECT_NE(text.layout("a <weird> b", style()).plain.find("<weird>"), std::string::npos);
}

TEST_F(RichTextLayout, WrapsInsideItsWidthAndGrowsWithSize) {
    std::string para =
        "The gods have smiled upon you! You have been chosen to lead the young city of Neapolis.";
    // Held by reference while the loop lays out other widths, so an earlier block has to stay
    // valid and unchanged through later layout calls.
    const ui::TextBlock& wide = text.layout(para, style());
    for (float width : {300.0f, 150.0f, 80.0f}) {
        SCOPED_TRACE(width);
        const ui::TextBlock& b = text.layout(para, style(width));
        EXPECT_GT(b.height, wide.height) << "a narrower box takes more lines";
        // Checks the right edge of each glyph, not of each line, and leaves one pixel for
        // rounding.
        for (auto& g : b.glyphs) EXPECT_LE(g.box.right(), width + 1) << "a glyph passes the wrap width";
    }
    // The base style is size 16, so the tag asks for 4.5 times that. The factor 1.5 only proves
    // that the tag reaches the line height, without fixing the font's metrics.
    EXPECT_GT(text.layout("<size=72>Big</size>", style()).height, text.layout("Big", style()).height * 1.5f);
    // Blank lines kept only room for controls: three or more collapse to two.
    EXPECT_EQ(text.layout("a\n\n\n\n\nb", style()).height, text.layout("a\n\nb", style()).height);
}

TEST(ReadableColour, RichColoursOnPanelsReachFourPointFiveToOne) {
    // Colours here are written red, green, blue, alpha, with alpha in the lowest byte: the markup
    // colour #67BA46 becomes 0x67BA46FF.
    const uint32_t marble = 0xEDE6D6FFu, dark = 0x2A2520FFu;
    for (uint32_t c : {0x67BA46FFu, 0xCD6868FFu, 0x969696FFu, 0x3284C1FFu, 0xFFFF00FFu}) {
        EXPECT_GE(ui::contrast(ui::readableOn(c, marble), marble), 4.5f) << std::hex << c;
        EXPECT_GE(ui::contrast(ui::readableOn(c, dark), dark), 4.5f) << std::hex << c;
    }
    // A colour that already has enough contrast must come back bit for bit, so the adjustment
    // touches only colours that need it.
    EXPECT_EQ(ui::readableOn(0x2B2118FFu, marble), 0x2B2118FFu) << "dark ink on marble stays as it is";
}

TEST(LayoutTable, ExactNamesThenPrefixesThenTheDefaultAndPortraitKeepsTheRest) {
    eng::Json layout, words;
    // Covers the three ways a panel finds its entry. palacePanel matches exactly, bldCat2 has no
    // entry of its own and falls to the prefix bldCat*, and somethingNew matches neither, so it
    // docks right by the default.
    ASSERT_TRUE(eng::Json::parse(R"({"margin":6,
        "default":{"layer":"panel","dock":"right","width":300},
        "panels":{"palacePanel":{"layer":"modal","anchor":"centre","width":520,"title":"Palace"},
                  "bldCat*":{"dock":"left","form":"grid"}},
        "portrait":{"palacePanel":{"width":700}}})",
                                 layout));
    ASSERT_TRUE(eng::Json::parse(R"({"controls":{"cornerButtons.b3":{"label":"Build","icon":"build"},
        "*.close":{"icon":"close"}}})",
                                 words));
    ui::LayoutTable t;
    t.loadFrom(layout, words);
    EXPECT_EQ(t.margin, 6);
    EXPECT_EQ(t.spec("palacePanel", false).layer, ui::Layer::modal);
    EXPECT_EQ(t.spec("palacePanel", false).width, 520);
    EXPECT_EQ(t.spec("bldCat2", false).form, "grid");
    EXPECT_EQ(t.spec("bldCat2", false).dock, "left");
    EXPECT_EQ(t.spec("somethingNew", false).dock, "right");
    // The second argument asks for the portrait layout. Its entry lies over the ordinary one:
    // width goes from 520 to 700, while title and layer come from the ordinary entry.
    const ui::PanelSpec& upright = t.spec("palacePanel", true);
    EXPECT_EQ(upright.width, 700);
    EXPECT_EQ(upright.title, "Palace") << "a portrait entry changes only what it names";
    EXPECT_EQ(upright.layer, ui::Layer::modal);
    ASSERT_NE(t.words("cornerButtons", "b3"), nullptr);
    EXPECT_EQ(t.words("cornerButtons", "b3")->label, "Build");
    // No entry names card4.close, so the lookup has to leave out the card's number and find
    // *.close, whatever the panel.
    ASSERT_NE(t.words("messageList", "card4.close"), nullptr) << "numbered controls share their kind's words";
    EXPECT_EQ(t.words("messageList", "card4.close")->icon, "close");
    // A control with neither an exact nor a wildcard entry gives null, so callers have to check
    // before reading the words.
    EXPECT_EQ(t.words("cornerButtons", "b9"), nullptr);
}

namespace {

struct Box {
    double x, y, w, h;
};
// A rectangle in the layout report is an array of left, top, width and height, not of two corners.
Box box(const eng::Json& r) {
    return {r.at(0).asDouble(), r.at(1).asDouble(), r.at(2).asDouble(), r.at(3).asDouble()};
}

// A started game with its tutorial out of the way and a renderer without GL.
class Frame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testutil::tempFolder("uitest");
        GameOptions o;
        o.dataDir = dir;
        game = std::make_unique<Game>(o);
        game->start();
        // Close what the start left open, so that a frame begins with mainUI and whatever the test
        // itself shows.
        for (auto& [name, p] : game->engine->ui.panels())
            if (p.shown && name != "mainUI") game->engine->ui.hide(name);
        ASSERT_TRUE(r.init(eng::Files::assetDir(), false));
        // Without animation a single build shows the settled state. The fade test turns it back
        // on.
        r.animate = false;
        // World x and z become window x and y unchanged and height is ignored, so a test can place
        // a bubble directly in window pixels.
        r.project = [](float x, float, float z, float& sx, float& sy) {
            sx = x;
            sy = z;
            return true;
        };
        // Records the cell instead of collecting, so tests can check which buildings were asked
        // for and in what order.
        r.collect = [this](int x, int z) { collected.push_back({x, z}); };
    }
    // The order matters: the bubbles, which refer to buildings, are cleared while the script still
    // exists, then the game ends, and only then is its data folder deleted. The null check covers
    // a SetUp that stopped before the script was there.
    void TearDown() override {
        if (UIScript::r) UIScript::r->activeBldPops.clear();
        game.reset();
        fs::remove_all(dir);
    }
    // A collect bubble of a building at window point (x, z).
    void pop(const std::string& id, float x, float z, bool collect = true) {
        auto lb = std::make_shared<LocalBuilding>();
        // Ten pixels make one cell and the fraction is dropped: a bubble at (410, 305) belongs to
        // cell (41, 30). The cell is stored in eight bits, so keep coordinates below 2560.
        lb->xPos = static_cast<uint8_t>(x / 10);
        lb->zPos = static_cast<uint8_t>(z / 10);
        buildings.push_back(lb);
        BldPop p;
        p.id = id;
        p.tr = "pop" + id;
        p.x = x;
        p.z = z;
        p.lb = lb;
        p.collectShown = collect;
        p.alertShown = !collect;
        p.collectSprite = "icon:food";
        p.collectAmount = 2;
        // The bubble needs both halves: a shown panel named by tr in the UI model, and the record
        // in activeBldPops that gives its place and kind.
        game->engine->ui.panel(p.tr).label("collect").text = "2";
        game->engine->ui.show(p.tr);
        UIScript::r->activeBldPops.push_back(p);
    }
    // Builds a new frame of 1280 by 720 on every call, so the result reflects the model as it is
    // now. Time moves on by 16 ms each call.
    eng::Json panels() {
        r.build(game->engine->ui, 1280, 720, 0.016);
        return r.layoutReport()["panels"];
    }
    // Returns pointers into ps, so the caller has to keep that JSON in a variable for as long as
    // it uses them; a temporary would leave them dangling.
    std::vector<const eng::Json*> layer(const eng::Json& ps, const std::string& l) {
        std::vector<const eng::Json*> out;
        for (auto& p : ps.items())
            if (p["layer"].asString() == l) out.push_back(&p);
        return out;
    }
    std::string dir;
    std::unique_ptr<Game> game;
    UiRenderer r;
    std::vector<std::shared_ptr<LocalBuilding>> buildings;
    std::vector<std::pair<int, int>> collected;
};

}  // namespace

TEST_F(Frame, OverlappingBubblesMergeAndOneTapCollectsEachBuilding) {
    pop("a", 400, 300);
    pop("b", 410, 305);
    pop("c", 405, 298, false);  // an alert in the same heap
    pop("d", 900, 500);
    eng::Json ps = panels();
    auto popups = layer(ps, "popup");
    ASSERT_EQ(popups.size(), 2u) << "three bubbles in one place make one";
    const eng::Json& merged = *popups[0];
    bool counted = false;
    // The count includes the alert: two collect bubbles and one alert give ×3, though only two of
    // them can be collected.
    for (auto& t : merged["texts"].items()) counted = counted || t.asString() == "×3";
    EXPECT_TRUE(counted) << merged.dump();
    // A tap on the merged bubble: one collect for each building with goods waiting, none for the alert.
    const eng::Json& rc = merged["buttons"].at(0)["rect"];
    float cx = static_cast<float>(rc.at(0).asDouble() + rc.at(2).asDouble() / 2);
    float cy = static_cast<float>(rc.at(1).asDouble() + rc.at(3).asDouble() / 2);
    EXPECT_TRUE(r.pointerDown(cx, cy));
    EXPECT_TRUE(r.pointerUp(cx, cy));
    ASSERT_EQ(collected.size(), 2u);
    // Cells from pop: (400, 300) gives 40, 30 and (410, 305) gives 41, 30. The alert would have
    // added 40, 29, and the distant bubble d must not be collected by this tap.
    EXPECT_EQ(collected[0], (std::pair<int, int>{40, 30}));
    EXPECT_EQ(collected[1], (std::pair<int, int>{41, 30}));
}

TEST_F(Frame, OneModalAtATimeAndItKeepsClicksOffTheCity) {
    auto& ui = game->engine->ui;
    ui.panel("restartConfirm").label("text").text = "Start over?";
    ui.panel("restartConfirm").button("confirm").label = "Restart";
    ui.show("restartConfirm");
    ui.panel("gameOverPanel").label("text").text = "The end";
    ui.panel("gameOverPanel").button("close").label = "Close";
    ui.show("gameOverPanel");
    eng::Json ps = panels();
    auto modals = layer(ps, "modal");
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ((*modals[0])["name"].asString(), "gameOverPanel") << "the one shown last stands in front";
    // The corner lies far from the centre of the window, so it is the dimmer and not the panel's
    // own face that takes the click.
    EXPECT_TRUE(r.over(5, 5)) << "the dimmed city takes no click while a modal stands";
    ui.hide("gameOverPanel");
    ui.hide("restartConfirm");
    // Build again after hiding, so that the next question is asked of a frame without either
    // modal.
    panels();
    EXPECT_FALSE(r.over(640, 360));
}

TEST_F(Frame, ControlsShowWordsOrIconsNeverTheirIds) {
    auto& ui = game->engine->ui;
    auto& p = ui.panel("cityPanel");
    p.label("title").text = "<b>Lamia</b>";
    p.button("giftDemand").label = "";   // the words table names it
    // The fallback splits the id at its capitals and keeps one leading capital: sendTribute
    // becomes "Send tribute".
    p.button("sendTribute").label = "";  // nobody names it: plain words, not the id
    ui.show("cityPanel");
    eng::Json ps = panels();
    const eng::Json* city = nullptr;
    for (auto& q : ps.items())
        if (q["name"].asString() == "cityPanel") city = &q;
    ASSERT_NE(city, nullptr);
    for (auto& b : (*city)["buttons"].items()) {
        std::string label = b["label"].asString();
        EXPECT_NE(label, b["name"].asString());
        if (b["name"].asString() == "giftDemand") {
            EXPECT_EQ(label, "Gifts and requests");
        }
        if (b["name"].asString() == "sendTribute") {
            EXPECT_EQ(label, "Send tribute");
        }
    }
}

TEST(LayoutCommand, HeadlessPrintsAnErrorLine) {
    std::string dir = testutil::tempFolder("layout-headless");
    // The shell pipes one command in, drops standard error and lets grep count the lines that
    // begin with the expected error. With no match grep still prints 0, so the read succeeds and
    // the final comparison is what fails.
    std::string cmd = "printf 'layout\\n' | '" + std::string(OIKIST_BINARY) + "' --headless --data-dir '" +
                      dir + "' 2>/dev/null | grep -c '^{\"error\":\"layout needs the window'";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[16] = {0};
    ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
    pclose(f);
    EXPECT_EQ(std::atoi(buf), 1);
    fs::remove_all(dir);
}

TEST_F(Frame, TheMessageListScrollsAndHidesWhatScrolledAway) {
    for (int i = 0; i < 30; ++i)
        UIScript::r->message("Report " + std::to_string(i), "Something happened.", 0, "");
    // Gives a pointer into ps, or null when the panel is not in the frame; ps has to outlive it.
    auto find = [](const eng::Json& ps, const std::string& name) -> const eng::Json* {
        for (auto& p : ps.items())
            if (p["name"].asString() == name) return &p;
        return nullptr;
    };
    eng::Json before = panels();
    const eng::Json* list = find(before, "messageList");
    ASSERT_NE(list, nullptr);
    Box lr = box((*list)["rect"]);
    EXPECT_LE(lr.y + lr.h, 720) << "thirty cards stay inside the window";
    // Refers into before, which stays alive beside after, so the same button can be compared
    // across the two frames.
    const eng::Json& first = (*list)["buttons"].at(0)["rect"];
    double y0 = first.at(1).asDouble();
    float px = static_cast<float>(lr.x + lr.w / 2), py = static_cast<float>(lr.y + lr.h / 2);
    // A negative step scrolls towards the later cards, which moves the earlier ones up.
    EXPECT_TRUE(r.wheel(px, py, -3)) << "the wheel over the list is the list's";
    eng::Json after = panels();
    const eng::Json& moved = (*find(after, "messageList"))["buttons"].at(0)["rect"];
    EXPECT_LT(moved.at(1).asDouble(), y0) << "the cards moved up";
    // The first card's close now stands above the list's face: a press there reaches nothing of it.
    float cx = static_cast<float>(moved.at(0).asDouble() + 10),
          cy = static_cast<float>(moved.at(1).asDouble() + 10);
    // Makes sure the press below really tests clipping: the point has to be at most 40 pixels
    // below the list's top, where the header covers the cards.
    ASSERT_LT(cy, lr.y + 40) << "the first card's close went up under the header or out of the list";
    r.pointerDown(cx, cy);
    r.pointerUp(cx, cy);
    EXPECT_EQ(UIScript::r->messages.size(), 30u) << "a card scrolled out of view was closed";
}

TEST_F(Frame, AModalFadesInWithinAFewTenthsOfASecond) {
    auto& ui = game->engine->ui;
    ui.panel("restartConfirm").label("text").text = "Start over?";
    ui.panel("restartConfirm").button("confirm").label = "Restart";
    r.animate = true;
    // The dimmer is the first quad over the whole window; its alpha shows how far the fade is.
    auto dimmer = [&]() -> int {
        for (size_t q = 0; q + 3 < r.drawList().vertices.size(); q += 4) {
            const ui::Vertex& a = r.drawList().vertices[q];
            const ui::Vertex& c = r.drawList().vertices[q + 2];
            if (a.x == 0 && a.y == 0 && c.x == 1280 && c.y == 720 && a.mode == 2) return int(a.rgba >> 24);
        }
        return -1;
    };
    // A frame without the modal comes first, so that showing it is a change the renderer can fade
    // in. The following builds add 0, 80 and 250 ms, 330 ms in all.
    r.build(ui, 1280, 720, 0.016);
    ui.show("restartConfirm");
    r.build(ui, 1280, 720, 0.0);
    int start = dimmer();
    r.build(ui, 1280, 720, 0.08);
    int middle = dimmer();
    r.build(ui, 1280, 720, 0.25);
    int end = dimmer();
    EXPECT_LE(start, 10) << "the modal starts to appear, not already there";
    EXPECT_GT(middle, start);
    EXPECT_LT(middle, end) << "still appearing after 80 ms";
    // Alpha runs to 255, and the dimmer need not be opaque: 150 is enough to count as arrived.
    EXPECT_GE(end, 150) << "fully there after a third of a second";
}

TEST_F(Frame, BuildingCardsShowTheirPricesEffectAndBuildingTime) {
    auto* cs = ConstructionScript::r;
    ASSERT_NE(cs, nullptr);
    if (TutorialScript::r) TutorialScript::r->leaveTutorial();
    cs->openBldCatPanel();
    cs->openCat(0);
    // Builds a frame on each call and copies the strings out, so the result outlives the report.
    // An absent panel gives an empty list.
    auto texts = [&](const std::string& panel) {
        std::vector<std::string> out;
        eng::Json ps = panels();
        for (auto& q : ps.items())
            if (q["name"].asString() == panel)
                for (auto& t : q["texts"].items()) out.push_back(t.asString());
        return out;
    };
    auto has = [](const std::vector<std::string>& ts, const std::string& t) {
        return std::find(ts.begin(), ts.end(), t) != ts.end();
    };
    std::vector<std::string> housing = texts("bldCat0");
    for (int type : {0, 1, 2}) {
        // Expected texts come from the game's own building table, so a change of prices or times
        // does not break the test; only the wording around the numbers is fixed here.
        const Building& b = cs->bldTypes[static_cast<size_t>(type)];
        SCOPED_TRACE(b.bldName);
        EXPECT_TRUE(has(housing, b.bldName));
        EXPECT_TRUE(has(housing, std::to_string(b.constMoney))) << "its silver price";
        EXPECT_TRUE(has(housing, std::to_string(b.constTime) + " months"));
        EXPECT_TRUE(has(housing, "+" + std::to_string(b.workerSupply))) << "its workers";
    }
    cs->openCat(2);
    // The flag is switched while the category stays open, so the card's note has to follow it at
    // the next build without the panel being opened again.
    cs->hasBuiltWarehouse = false;
    EXPECT_TRUE(has(texts("bldCat2"), "First one is free")) << "the warehouse before the first is placed";
    cs->hasBuiltWarehouse = true;
    EXPECT_FALSE(has(texts("bldCat2"), "First one is free"));
}
