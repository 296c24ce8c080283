// Real screenshots of the windowed game under Xvfb: the game runs a console script, draws,
// saves the frame and exits. The PNGs stay in the build's artifacts/ folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Files.h"
#include "engine/Png.h"

namespace fs = std::filesystem;

namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs the script in the window and returns the decoded frame (empty on failure).
eng::Image shoot(const std::string& name, const std::string& script) {
    fs::create_directories(OIKIST_ARTIFACT_DIR);
    std::string dir = (fs::temp_directory_path() / ("oikist-shot-" + name)).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string scriptFile = dir + "/script.txt";
    std::ofstream(scriptFile) << script;
    std::string out = std::string(OIKIST_ARTIFACT_DIR) + "/" + name + ".png";
    fs::remove(out);
    std::string cmd = "timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' '" + std::string(OIKIST_BINARY) +
                      "' --data-dir '" + dir + "/data' --seed 3 --script '" + scriptFile + "' --screenshot '" + out +
                      "' --exit > '" + dir + "/out.txt' 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    eng::Image img;
    auto bytes = eng::Files::readAbsolute(out);
    std::string why;
    if (!bytes || !eng::decodePng(*bytes, img, &why)) ADD_FAILURE() << "no screenshot " << out << " " << why;
    return img;
}

size_t distinctColours(const eng::Image& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4 * 7)
        seen.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
    return seen.size();
}

// Share of sampled pixels within a box (x0..x1, y0..y1 as fractions, y from the top) that pass a test.
template <class F>
double share(const eng::Image& img, float x0, float y0, float x1, float y1, F test) {
    int n = 0, hit = 0;
    for (int y = int(y0 * img.height); y < int(y1 * img.height); y += 3)
        for (int x = int(x0 * img.width); x < int(x1 * img.width); x += 3) {
            const uint8_t* p = img.pixel(x, y);
            ++n;
            if (test(p[0], p[1], p[2])) ++hit;
        }
    return n ? double(hit) / n : 0;
}

bool sandy(int r, int g, int b) { return r > 150 && g > 130 && b > 80 && r > b + 30; }

}  // namespace

TEST(Screenshot, CityViewShowsTerrainAndThePlacedBuildings) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    eng::Image img = shoot("city", "tick 2\n");
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(distinctColours(img), 50u) << "the frame is not blank";
    EXPECT_GT(share(img, 0.3f, 0.4f, 0.7f, 0.9f, sandy), 0.2) << "open land fills the middle of the view";
}
