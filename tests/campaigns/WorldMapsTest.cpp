// Every episode's world map ships as a picture whose rectangle holds all of its campaign's cities.
#include <gtest/gtest.h>

#include "../TestUtil.h"
#include "campaigns/CampaignMaker.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Png.h"

// Opens one console game, walks every episode of six campaigns and reads each world map as a pair
// of assets, a PNG picture and a JSON rectangle. The picture must be 16:9 and the campaign's
// cities must lie inside the rectangle. The second test needs no game: it goes through a fixed
// list of city names and decodes each menu picture.
TEST(WorldMaps, EveryEpisodesMapShipsAndHoldsItsCities) {
    testutil::ConsoleGame g("worldmaps", 1, false);
    CampaignMaker& cm = *CampaignMaker::r;
    for (const Campaign& c :
         {cm.neapolis(), cm.athens(), cm.sparta(), cm.corinth(), cm.naxos(), cm.miletos()}) {
        for (const Episode& e : c.episodes) {
            SCOPED_TRACE(c.campName + " / " + e.worldMap);
            std::string base = eng::Files::assetDir() + "/world maps/" + e.worldMap;
            auto png = eng::Files::readAbsolute(base + ".png");
            auto box = eng::Files::readAbsolute(base + ".json");
            ASSERT_TRUE(png && box);
            eng::Image img;
            ASSERT_TRUE(eng::decodePng(*png, img));
            // Cross-multiplied so that no rounding can hide a wrong ratio: 1920 by 1080 gives
            // 17280 on both sides.
            EXPECT_EQ(img.width * 9, img.height * 16) << "a landscape picture";
            eng::Json j;
            ASSERT_TRUE(eng::Json::parse(*box, j));
            for (const City& city : c.cities) {
                // The bounds are strict, so a city exactly on the edge of the rectangle fails too.
                EXPECT_GT(city.xPos, j["minX"].asDouble()) << city.name;
                EXPECT_LT(city.xPos, j["maxX"].asDouble()) << city.name;
                EXPECT_GT(city.yPos, j["minY"].asDouble()) << city.name;
                EXPECT_LT(city.yPos, j["maxY"].asDouble()) << city.name;
            }
        }
    }
}

TEST(WorldMaps, EveryCityHasItsMenuPicture) {
    for (const char* city : {"Neapolis", "Athens", "Histiaia", "Sparta", "Corinth", "Anaktorion", "Naxos",
                             "Miletos", "Abydos"}) {
        auto png = eng::Files::readAbsolute(eng::Files::assetDir() + "/campaign pictures/" + city + ".png");
        eng::Image img;
        // The && keeps a missing file from being dereferenced.
        ASSERT_TRUE(png && eng::decodePng(*png, img)) << city;
        EXPECT_EQ(img.width, 320) << city;
        EXPECT_EQ(img.height, 180) << city;
    }
}
