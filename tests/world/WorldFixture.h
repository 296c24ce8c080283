/*
 * Starts a real Game for each test, replaces its campaign cities with four known ones and records
 * every notice the engine sends from then on. SetUp fixes all that the rules read (seed, month,
 * stock, tutorial), and tests then change single fields through the accessors. Notices flow from
 * the engine's sink into one list, which the lookup helpers filter by kind and then by title or
 * text. The accessors go through the scripts' static pointers, so they are for use only after
 * SetUp has started the game.
 */
#pragma once
// A started game whose world is a small hand-made city array, with every notice recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../TestUtil.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

namespace worldtest {

// Strength starts at 3 of 5, leaving room to move both ways. The adjective is simply the name plus
// n, so Argos gives Argosn in messages.
inline City makeCity(const std::string& name, uint8_t status, int8_t opinion, int8_t str = 3) {
    City c;
    c.name = name;
    c.adjective = name + "n";
    c.status = status;
    c.opinion = opinion;
    c.militaryStr = str;
    c.maxMilitaryStr = 5;
    return c;
}

class WorldFixture : public ::testing::Test {
  protected:
    std::unique_ptr<Game> game;
    std::vector<eng::Json> notices;

    void SetUp() override {
        GameOptions o;
        o.dataDir = testutil::freshDataDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        o.seed = 7;
        game = std::make_unique<Game>(o);
        game->start();
        // Attached after start, so notices from starting the game are not recorded; the clear at
        // the end drops those caused by the setup itself.
        game->engine->noticeSink = [this](const eng::Json& j) { notices.push_back(j); };
        TutorialScript::r->tutorialActive = false;
        inv().items = Items();
        inv().items.stockpileCapacity = 100;
        time().totalMonths = 40;
        // 0 is ours, 1 independent, 2 a colony, 3 a tributary.
        City own = makeCity("Home", cityStatus::own, 0);
        own.sellTypeA = "oil";
        // What an overlord asks of us is read from our own city, so this pair decides the demand
        // of 4 oil.
        own.tributeAmount = 4;
        City a = makeCity("Argos", cityStatus::independent, 0);
        a.sellTypeA = "wool";
        a.buyTypeA = "food";
        City b = makeCity("Thera", cityStatus::colony, 2);
        b.sellTypeA = "marble";
        b.tributeAmount = 6;
        City c = makeCity("Melos", cityStatus::tributary, 2);
        // With no good to sell, this tribute is paid in silver.
        c.tributeAmount = 8;
        setCities({own, a, b, c});
        notices.clear();
    }

    void setCities(std::vector<City> list) {
        std::vector<City>& arr = GlobalScript::r->currentCampaign.cities;
        arr = std::move(list);
        // The index must match the position, since tests and rules address cities by number, and
        // it has to be set before createCities receives the list. It is 8 bits wide, which limits
        // a list to 256 cities.
        for (size_t i = 0; i < arr.size(); ++i) arr[i].index = static_cast<uint8_t>(i);
        world().createCities(arr);
    }

    static WorldScript& world() { return *WorldScript::r; }
    static InventoryScript& inv() { return *InventoryScript::r; }
    static TimeScript& time() { return *TimeScript::r; }
    // Dereferenced unchecked, so pass only the index of a city that exists.
    City& city(int i) { return *world().cityAt(i); }

    // Notices of one kind ("message", "infoBox", "announcement").
    std::vector<eng::Json> of(const std::string& kind) const {
        std::vector<eng::Json> out;
        for (const eng::Json& n : notices)
            if (n["notice"].asString() == kind) out.push_back(n);
        return out;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const eng::Json& n : of("message")) out.push_back(n["title"].asString());
        return out;
    }
    // The last message with this title, or an empty object.
    eng::Json message(const std::string& title) const {
        // The loop does not stop at a match, so a later message with the same title replaces an
        // earlier one.
        eng::Json found = eng::Json::object();
        for (const eng::Json& n : of("message"))
            if (n["title"].asString() == title) found = n;
        return found;
    }
    // The whole text has to match, not a part of it.
    bool sawInfoBox(const std::string& text) const {
        for (const eng::Json& n : of("infoBox"))
            if (n["text"].asString() == text) return true;
        return false;
    }
    bool sawAnnouncement(const std::string& text) const {
        for (const eng::Json& n : of("announcement"))
            if (n["text"].asString() == text) return true;
        return false;
    }
    std::string label(const std::string& panel, const std::string& name) {
        return game->engine->ui.panel(panel).label(name).text;
    }
    eng::UiButton& button(const std::string& panel, const std::string& name) {
        return game->engine->ui.panel(panel).button(name);
    }
    // Selects a city in the city panel, as a tap on its icon does.
    void select(int i) { world().openCityPanel(i); }
};

}  // namespace worldtest
