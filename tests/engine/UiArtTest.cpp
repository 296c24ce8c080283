// The interface art under assets/ui: what the renderer relies on (every name it asks for, rects
// inside the atlas and apart, readable text colours, a picture behind every picture name) and
// that the committed files are what tools/uiartgen makes from its code today.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Png.h"

namespace {

namespace fs = std::filesystem;

// The root that both the ui folder and the paths inside pictures.json are joined to. The fresh run
// at the end writes the same layout under another root, so one relative path finds a file in both.
const fs::path kAssets = OIKIST_ASSET_DIR;

// A failure is recorded but does not stop the test, since ADD_FAILURE only marks it; the caller
// still gets a value and must check its shape before relying on it. The reason is blank when the
// file could not be read at all, because parsing is then skipped.
eng::Json readJson(const fs::path& p) {
    auto text = eng::Files::readAbsolute(p.string());
    eng::Json j;
    std::string why;
    if (!text || !eng::Json::parse(*text, j, &why)) ADD_FAILURE() << p << ": " << why;
    return j;
}

// Reports failures as readJson does and still returns an image, so callers check its size or
// emptiness before they walk its pixels.
eng::Image readPng(const fs::path& p) {
    auto bytes = eng::Files::readAbsolute(p.string());
    eng::Image img;
    std::string why;
    if (!bytes || !eng::decodePng(*bytes, img, &why)) ADD_FAILURE() << p << ": " << why;
    return img;
}

struct Rect {
    int x, y, w, h;
};
// A sprite's rect is an array in the order x, y, width, height, in atlas pixels.
Rect rectOf(const eng::Json& sprite) {
    const eng::Json& r = sprite["rect"];
    return {int(r.at(0).asInt()), int(r.at(1).asInt()), int(r.at(2).asInt()), int(r.at(3).asInt())};
}

// Every sprite name the renderer looks up in the atlas.
const char* const kIconNames[] = {"sprite0",
                                  "sprite1",
                                  "sprite2",
                                  "sprite3",
                                  "sprite4",
                                  "sprite5",
                                  "sprite6",
                                  "sprite7",
                                  "sprite8",
                                  "sprite9",
                                  "sprite10",
                                  "food",
                                  "wool",
                                  "oil",
                                  "lumber",
                                  "marble",
                                  "bronze",
                                  "weapon",
                                  "sculpture",
                                  "silver",
                                  "soldier",
                                  "authority",
                                  "citizens",
                                  "workers",
                                  "storage",
                                  "time",
                                  "pause",
                                  "play",
                                  "fast",
                                  "normal",
                                  "build",
                                  "world",
                                  "city",
                                  "menu",
                                  "episode",
                                  "screenshot",
                                  "settings",
                                  "close",
                                  "rotate",
                                  "confirm",
                                  "cancel",
                                  "demolish",
                                  "tick",
                                  "cross",
                                  "details",
                                  "info",
                                  "upgrade",
                                  "music",
                                  "sound",
                                  "flee",
                                  "arrowLeft",
                                  "arrowRight",
                                  "arrowUp",
                                  "arrowDown",
                                  "plus",
                                  "minus",
                                  "trade",
                                  "gift",
                                  "festival",
                                  "tax",
                                  "palace",
                                  "temple",
                                  "advisor",
                                  "messages",
                                  "attentionMarker",
                                  "dangerMarker",
                                  "alertSign",
                                  "playingIndicator",
                                  "pausedIndicator",
                                  "indicatorArrow",
                                  "stanceSuccess",
                                  "stanceOpen",
                                  "stanceFailure",
                                  "stanceAttack",
                                  "empty",
                                  "black"};
// Sprites drawn as stretchable frames. Besides existing in the atlas, each of these must carry
// four slice insets, which the icons need not have.
const char* const kFrameNames[] = {
    "panelMarble",    "panelParchment", "panelDark",         "button",     "buttonHover", "buttonPressed",
    "buttonDisabled", "buttonAccent",   "buttonAccentHover", "tab",        "tabActive",   "sliderTrack",
    "sliderFill",     "barTrack",       "barFill",           "badge",      "bubble",      "tooltip",
    "banner",         "card",           "cardAttention",     "cardDanger", "scrollTrack", "scrollThumb",
    "toggleOff",      "toggleOn"};

TEST(UiArt, AtlasHasEveryNameWithPixelsInsideAndApart) {
    eng::Json atlas = readJson(kAssets / "ui" / "atlas.json");
    eng::Image img = readPng(kAssets / "ui" / "atlas.png");
    // The size written in the JSON must be that of the picture, or rects measured against one
    // would be wrong in the other.
    ASSERT_EQ(img.width, atlas["width"].asInt());
    ASSERT_EQ(img.height, atlas["height"].asInt());
    const eng::Json& sprites = atlas["sprites"];
    ASSERT_TRUE(sprites.isObject());

    std::vector<std::string> required(std::begin(kIconNames), std::end(kIconNames));
    required.insert(required.end(), std::begin(kFrameNames), std::end(kFrameNames));
    required.push_back("sliderKnob");
    required.push_back("white");
    // EXPECT rather than ASSERT, so one run lists every missing name.
    for (const std::string& n : required) EXPECT_TRUE(sprites.find(n)) << "no sprite " << n;
    for (const char* n : kFrameNames) {
        const eng::Json* s = sprites.find(n);
        // A missing frame was already reported by the loop above; skipping it here avoids reading
        // through a null pointer.
        if (!s) continue;
        // Insets run left, top, right, bottom, so entries 0 and 2 share the width and 1 and 3 the
        // height. A frame 24 wide with side insets of 8 and 8 keeps 8 columns to stretch; with 12
        // and 12 it keeps none and fails.
        const eng::Json* sl = s->find("slice");
        ASSERT_TRUE(sl && sl->size() == 4) << n << " needs nine-slice insets";
        Rect r = rectOf(*s);
        // The insets leave a centre to stretch.
        EXPECT_LT(sl->at(0).asInt() + sl->at(2).asInt(), r.w) << n;
        EXPECT_LT(sl->at(1).asInt() + sl->at(3).asInt(), r.h) << n;
    }

    std::map<std::string, Rect> distinct;  // aliases share their target's rect
    for (const auto& [name, s] : sprites.members()) {
        Rect r = rectOf(s);
        // This must stop the test rather than just note the fault, because the loop below asks the
        // image for every pixel of the rect.
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= img.width &&
                    r.y + r.h <= img.height)
            << name << " lies outside the atlas";
        // Counts the pixels that are not fully transparent. More than a twentieth must be: a 40 by
        // 40 sprite has 1600 pixels, so 80 covered ones fail and 81 pass.
        int covered = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) covered += img.pixel(x, y)[3] > 0;
        EXPECT_GT(covered, r.w * r.h / 20) << name << " is (nearly) empty";
        // The key is the whole rect, so only exact aliases fold into one entry. Two rects that
        // differ in any number both stay and are tested against each other.
        distinct[std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
                 std::to_string(r.h)] = r;
    }
    std::vector<std::pair<std::string, Rect>> rs(distinct.begin(), distinct.end());
    for (size_t i = 0; i < rs.size(); ++i)
        for (size_t j = i + 1; j < rs.size(); ++j) {
            const Rect &a = rs[i].second, &b = rs[j].second;
            // Two rects are apart when one ends at or before the other's start on either axis.
            // Touching is allowed: x 0 with width 16 and a neighbour at x 16 gives 16 <= 16.
            bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << rs[i].first << " overlaps " << rs[j].first;
        }
}

// Turns an sRGB channel in 0..1 into linear light, with the standard straight segment near black
// and a power curve above it. Mid grey 0.5 becomes about 0.21, so skipping this step would give
// wrong contrast ratios.
float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Relative luminance of an sRGB colour. The weights add up to 1, so black gives 0 and white gives
// 1.
float luminance(float r, float g, float b) {
    return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

// Each documented text colour reaches 4.5:1 against every pixel of its surface's centre, worked
// out again here from the atlas pixels (over white where the surface is see-through).
TEST(UiArt, TextColoursAreReadableOnTheirSurfaces) {
    eng::Json atlas = readJson(kAssets / "ui" / "atlas.json");
    eng::Image img = readPng(kAssets / "ui" / "atlas.png");
    const eng::Json& colours = atlas["colours"];
    const eng::Json& pairs = colours["contrast"];
    // Without a minimum, an empty list would let the loop below pass having checked nothing.
    ASSERT_GE(pairs.size(), 10u);
    for (const eng::Json& p : pairs.items()) {
        const std::string text = p["text"].asString(), surface = p["surface"].asString();
        const eng::Json* hex = colours["text"].find(text);
        const eng::Json* s = atlas["sprites"].find(surface);
        // Both lookups can come back null and are dereferenced next, so a pair naming an unknown
        // colour or sprite ends the test here.
        ASSERT_TRUE(hex && s) << text << " on " << surface;
        // Drops the leading character and reads the rest as hexadecimal, red in the high byte:
        // #FF8000 gives 255, 128 and 0 in the next line, each then divided by 255.
        unsigned long v = std::stoul(hex->asString().substr(1), nullptr, 16);
        float lt = luminance(float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255, float(v & 255) / 255);
        Rect r = rectOf(*s);
        const eng::Json& sl = (*s)["slice"];
        float worst = 1e9f;
        // Walks only the part inside the slice insets, where text sits, so a dark or light border
        // cannot affect the result.
        for (int y = r.y + int(sl.at(1).asInt()); y < r.y + r.h - int(sl.at(3).asInt()); ++y)
            for (int x = r.x + int(sl.at(0).asInt()); x < r.x + r.w - int(sl.at(2).asInt()); ++x) {
                const uint8_t* q = img.pixel(x, y);
                float a = q[3] / 255.0f;
                // Blends the pixel over white by its alpha before measuring it. A black pixel at
                // half alpha counts as mid grey, (0 * 0.5 + 255 * 0.5) / 255 = 0.5, not as black.
                float ls = luminance((q[0] * a + 255 * (1 - a)) / 255, (q[1] * a + 255 * (1 - a)) / 255,
                                     (q[2] * a + 255 * (1 - a)) / 255);
                // The lighter luminance goes on top, so the ratio is at least 1 whichever of text
                // and surface is brighter; black on white gives 1.05 / 0.05 = 21. Keeping the
                // minimum means one bad pixel fails the pair, where an average would hide it.
                worst = std::min(worst, (std::max(lt, ls) + 0.05f) / (std::min(lt, ls) + 0.05f));
            }
        EXPECT_GE(worst, 4.5f) << text << " on " << surface;
    }
}

// Pictures: every picture name the rules use maps to a PNG that shows something.
TEST(UiArt, EveryPictureNameHasAPicture) {
    eng::Json pics = readJson(kAssets / "ui" / "pictures.json");
    ASSERT_TRUE(pics.isObject());
    std::vector<std::string> required;
    // The three numbered ranges include both ends: 31 building icons, 9 gods and 8 advisors.
    for (int i = 0; i <= 30; ++i) required.push_back("bldIcon:" + std::to_string(i));
    for (int i = 0; i <= 8; ++i) required.push_back("god" + std::to_string(i));
    for (int i = 0; i <= 7; ++i) required.push_back("advisor" + std::to_string(i));
    for (const char* s : {"placeholderSprite", "constructionSprite", "marketSprite",       "shacksSprite",
                          "householdsSprite",  "fireStationSprite",  "fisherySprite",      "resourcesSprite",
                          "warehouseSprite",   "lumberMillSprite",   "tradeStationSprite", "worldMapSprite",
                          "tradeSprite",       "palaceSprite",       "towerSprite",        "barracksSprite",
                          "battleSprite",      "splendorSprite",     "templeSprite",       "menuSprite"})
        required.push_back(s);
    // The prefix, with its space, is part of the key in pictures.json and not a folder; the file's
    // path is the value stored under that key.
    for (const char* c :
         {"Neapolis", "Athens", "Histiaia", "Sparta", "Corinth", "Anaktorion", "Naxos", "Miletos", "Abydos"})
        required.push_back(std::string("campaign pictures/") + c);
    for (const std::string& n : required) EXPECT_TRUE(pics.find(n)) << "no picture for " << n;

    std::map<std::string, bool> checked;
    for (const auto& [name, path] : pics.members()) {
        // Several names may share one file, which is decoded and judged once. A failure therefore
        // shows the first name that led to it.
        if (checked.count(path.asString())) continue;
        checked[path.asString()] = true;
        eng::Image img = readPng(kAssets / path.asString());
        ASSERT_FALSE(img.empty()) << name;
        // Not blank and not a white frame: the pixels vary and are mostly not white.
        int white = 0, lo = 255, hi = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* q = img.pixel(x, y);
                // Near white means above 245 in all three channels, which also catches off-white.
                // Each comparison adds 0 or 1, and alpha is not looked at.
                white += q[0] > 245 && q[1] > 245 && q[2] > 245;
                // The plain mean of the channels is enough to tell whether anything varies. The
                // darkest and brightest means must differ by more than 60, so a picture running
                // from 100 to 160 fails and one from 100 to 161 passes.
                int l = (q[0] + q[1] + q[2]) / 3;
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        EXPECT_LT(white, img.width * img.height / 2) << name << " is mostly white";
        EXPECT_GT(hi - lo, 60) << name << " shows nothing";
    }
}

// The committed files are exactly what the tool draws now (so no one edits a PNG by hand or
// forgets to run the tool after changing it).
TEST(UiArt, CommittedFilesMatchAFreshRun) {
    fs::path dir = testutil::tempFolder("uiart");  // removed when the test ends, pass or fail
    // The paths are quoted because the shell would split them at spaces. Only standard output is
    // dropped, so the tool's messages on standard error still show up in the test log.
    std::string cmd = std::string("\"") + OIKIST_UIARTGEN + "\" \"" + dir.string() + "\" > /dev/null";
    // The walk below needs the folder the tool writes, so a failed run has to end the test here.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const auto& e : fs::recursive_directory_iterator(dir / "ui")) {
        if (!e.is_regular_file()) continue;
        // The path below the temporary root, such as ui/atlas.png, names the committed counterpart
        // below the asset root.
        fs::path rel = fs::relative(e.path(), dir);
        fs::path committed = kAssets / rel;
        ASSERT_TRUE(fs::exists(committed)) << rel << " is made by the tool but not committed";
        // PNGs are compared by their decoded pixels, not their bytes, since another zlib may
        // compress the same picture differently.
        if (e.path().extension() == ".png") {
            eng::Image a = readPng(e.path()), b = readPng(committed);
            // Equal sizes must hold before the loop, which uses one index for both pixel arrays.
            ASSERT_TRUE(a.width == b.width && a.height == b.height) << rel;
            int off = 0;
            // Counts channel values, not pixels, that differ by more than 2, leaving room for
            // small rounding differences: 100 against 102 is accepted, 100 against 103 is not.
            for (size_t i = 0; i < a.rgba.size(); ++i) off += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 2;
            EXPECT_EQ(off, 0) << rel << " differs from a fresh run of uiartgen";
        } else {
            // Files of other kinds, such as the JSON, have no tolerance and must match to the
            // byte.
            EXPECT_EQ(eng::Files::readAbsolute(e.path().string()),
                      eng::Files::readAbsolute(committed.string()))
                << rel;
        }
    }
    // And nothing stale: every committed picture is one the tool still makes.
    if (fs::exists(kAssets / "ui" / "pictures")) {
        // The walk above starts from the fresh files and cannot notice a committed picture that
        // the tool no longer draws, so this one goes the other way, matching by file name within
        // ui/pictures.
        for (const auto& e : fs::directory_iterator(kAssets / "ui" / "pictures"))
            EXPECT_TRUE(fs::exists(dir / "ui" / "pictures" / e.path().filename())) << e.path() << " is stale";
    }
}

}  // namespace
