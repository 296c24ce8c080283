// The interface laid out in the window at four sizes, for the states the gallery shows: the
// `layout` report of each must keep every panel inside the window, side panels apart, one modal
// at most, no markup, placeholders or internal names in drawn text, a face on every control and
// a picture in every picture frame.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "engine/Json.h"

namespace fs = std::filesystem;

namespace {

struct Size {
    int w, h;
};
const Size kSizes[] = {{1280, 720}, {1920, 1080}, {2560, 1440}, {720, 1280}};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the state's script in the window with `layout` after it; returns every layout report printed.
std::vector<eng::Json> layouts(const std::string& state, Size s, const std::string& extra = "layout\n") {
    // The gallery's states, then the other panels a player reaches.
    std::string file = std::string(OIKIST_TEST_DIR) + "/frontend/states/" + state + ".txt";
    if (!fs::exists(file)) file = std::string(OIKIST_TEST_DIR) + "/frontend/layout-states/" + state + ".txt";
    // A folder of this process's own: two test runs side by side never share it.
    std::string dir = testutil::tempFolder("layout-" + state + "-" + std::to_string(s.w));
    std::string script = dir + "/script.txt";
    EXPECT_TRUE(fs::exists(file)) << file;
    std::ofstream(script) << readAll(file) << "\n" << extra;
    std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    std::string args = " --data-dir '" + dir + "/data' --seed 3 --window " + size + " --script '" + script +
                       "' --exit > '" + dir + "/out.txt' 2> '" + dir + "/err.txt'";
    std::string cmd = "SDL_VIDEODRIVER=offscreen timeout 120 '" + std::string(OIKIST_BINARY) + "'" + args;
    int rc = std::system(cmd.c_str());
    if (rc != 0 && std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        cmd = "timeout 120 xvfb-run -a -s '-screen 0 " + size + "x24' '" + std::string(OIKIST_BINARY) + "'" +
              args;
        rc = std::system(cmd.c_str());
    }
    EXPECT_EQ(rc, 0) << cmd << "\n" << readAll(dir + "/err.txt");
    std::vector<eng::Json> out;
    std::ifstream in(dir + "/out.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("{\"layout\"", 0) != 0) continue;
        eng::Json j;
        if (eng::Json::parse(line, j)) out.push_back(j["layout"]);
    }
    return out;
}

struct Box {
    double x, y, w, h;
};
Box box(const eng::Json& r) {
    return {r.at(0).asDouble(), r.at(1).asDouble(), r.at(2).asDouble(), r.at(3).asDouble()};
}
bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// "[silver]": a word in brackets, as a placeholder for an icon reads.
bool hasPlaceholder(const std::string& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '[') continue;
        size_t j = i + 1;
        while (j < t.size() && std::isalpha(static_cast<unsigned char>(t[j]))) ++j;
        if (j > i + 1 && j < t.size() && t[j] == ']') return true;
    }
    return false;
}

// A word in lower camel case ("giftDemand") or a control's number ("b3").
bool hasInternalName(const std::string& t) {
    std::istringstream words(t);
    std::string w;
    while (words >> w) {
        if (w.size() < 2 || !std::islower(static_cast<unsigned char>(w[0]))) continue;
        bool alnum = true, upper = false, digitsAfterB = w[0] == 'b';
        for (size_t i = 1; i < w.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(w[i]);
            alnum = alnum && std::isalnum(c);
            upper = upper || std::isupper(c);
            digitsAfterB = digitsAfterB && std::isdigit(c);
        }
        if (alnum && (upper || digitsAfterB)) return true;
    }
    return false;
}

// What a player must never read: markup, placeholder words, an internal name.
std::string badText(const std::string& t, const std::vector<std::string>& ids) {
    if (t.find('<') != std::string::npos) return "markup";
    if (t.find("icon:") != std::string::npos) return "an icon name";
    if (hasPlaceholder(t)) return "a placeholder";
    if (hasInternalName(t)) return "an internal name";
    for (auto& id : ids)
        if (t == id) return "an id";
    return {};
}

// Every rule of the layout for one report; failures name the panel.
void checkLayout(const eng::Json& l, const std::string& where) {
    SCOPED_TRACE(where);
    double W = l["window"].at(0).asDouble(), H = l["window"].at(1).asDouble();
    const eng::Json& panels = l["panels"];
    std::vector<std::string> ids;
    for (auto& p : panels.items()) {
        ids.push_back(p["name"].asString());
        for (auto& b : p["buttons"].items()) ids.push_back(b["name"].asString());
    }
    int modals = 0;
    for (size_t i = 0; i < panels.size(); ++i) {
        const eng::Json& p = panels.at(i);
        std::string name = p["name"].asString(), layer = p["layer"].asString();
        Box r = box(p["rect"]);
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= W + 0.5 && r.y + r.h <= H + 0.5)
            << name << " leaves the window: " << p["rect"].dump();
        if (layer == "modal") ++modals;
        if (layer != "popup") {
            EXPECT_TRUE(p["texts"].size() + p["buttons"].size() + p["pictures"].size() > 0)
                << name << " is drawn as an empty frame";
        }
        for (auto& t : p["texts"].items()) {
            std::string why = badText(t.asString(), ids);
            EXPECT_TRUE(why.empty()) << name << " draws " << why << ": " << t.asString();
        }
        for (auto& b : p["buttons"].items()) {
            EXPECT_TRUE(!b["label"].asString().empty() || b["icon"].asBool())
                << name << "." << b["name"].asString() << " has neither words nor an icon";
            // At scale 100 a finger finds every control.
            Box br = box(b["rect"]);
            EXPECT_TRUE(br.w >= 47.5 && br.h >= 47.5)
                << name << "." << b["name"].asString() << " is smaller than a finger: " << b["rect"].dump();
        }
        for (auto& pic : p["pictures"].items())
            EXPECT_FALSE(pic["empty"].asBool())
                << name << " has an empty picture frame for " << pic["sprite"].asString();
        // The city-side layers never overlap one another (popups and tips stand in front by design).
        if (layer != "hud" && layer != "panel") continue;
        for (size_t k = i + 1; k < panels.size(); ++k) {
            const eng::Json& q = panels.at(k);
            std::string ql = q["layer"].asString();
            if (ql != "hud" && ql != "panel") continue;
            EXPECT_FALSE(overlap(r, box(q["rect"]))) << name << " " << p["rect"].dump() << " overlaps "
                                                     << q["name"].asString() << " " << q["rect"].dump();
        }
    }
    EXPECT_LE(modals, 1) << "more than one modal panel";
}

bool haveWindow() {
    return std::system(("SDL_VIDEODRIVER=offscreen timeout 60 '" + std::string(OIKIST_BINARY) +
                        "' --help >/dev/null 2>&1")
                           .c_str()) == 0;
}

class Layout : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(Layout, EveryPanelFitsReadsAndStaysApartAtEveryWindowSize) {
    if (!haveWindow()) GTEST_SKIP() << "no window";
    for (Size s : kSizes) {
        auto reports = layouts(GetParam(), s);
        ASSERT_EQ(reports.size(), 1u) << "no layout report at " << s.w << "x" << s.h;
        const eng::Json& l = reports[0];
        EXPECT_EQ(l["window"].at(0).asInt(), s.w);
        EXPECT_EQ(l["window"].at(1).asInt(), s.h);
        EXPECT_GT(l["panels"].size(), 0u) << "nothing drawn";
        checkLayout(l, std::string(GetParam()) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
    }
}

INSTANTIATE_TEST_SUITE_P(States, Layout,
                         ::testing::Values("01-first-start", "02-grown-city", "03-build-menu",
                                           "04-building-panel", "05-palace", "06-world-map", "07-diplomacy",
                                           "08-battle", "09-episode-goals", "10-messages", "temple",
                                           "advisor", "main-menu", "campaigns", "challenges", "sandbox",
                                           "dispatch", "placement", "boxes", "tutorial-step", "settings",
                                           "screenshot-mode", "restart-confirm", "thirty-messages",
                                           "top-bar-and-details", "battle-stance"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });
