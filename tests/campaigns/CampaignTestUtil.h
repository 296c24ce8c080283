/*
 * Gives tests a running game whose world is reduced to one hand-made episode, and records what the
 * game reports back. SetUp points the engine's notice sink and the log sink at two vectors, so
 * game code run by a test fills them and the query helpers read them afterwards. A test calls
 * useEpisode first, which installs the campaign and empties the notices, then sets up buildings,
 * runs game code and checks the results. The building helpers write straight into
 * ConstructionScript's shared records.
 */
#pragma once
// A started game whose current campaign the test replaces with a small one of its own, and the
// notices and log lines it produced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TestUtil.h"
#include "campaigns/CampaignMaker.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/StandardColors.h"
#include "world/WorldScript.h"

namespace testutil {

class CampaignFixture : public ::testing::Test {
  public:
    // The name is handed to ConsoleGame; the default serves tests written with TEST_F.
    explicit CampaignFixture(const char* name = "campaign") : g(name) {}

    ConsoleGame g;
    // Bound once at construction. Members initialise in declaration order, so g must stay above
    // this line for the game to exist first.
    GlobalScript& gs = *GlobalScript::r;
    std::vector<eng::Json> notices;
    std::vector<std::string> logLines;

    void SetUp() override {
        eng::Engine::r->noticeSink = [this](const eng::Json& j) { notices.push_back(j); };
        eng::setLogSink([this](const std::string& l) { logLines.push_back(l); });
    }
    void TearDown() override { eng::setLogSink(nullptr); }

    // One running episode over the Athens world, begun before the current month.
    Episode& useEpisode(std::vector<Goal> goals, std::vector<EpisodeModifier> mods = {}) {
        Campaign c;
        c.campName = "Test campaign";
        c.campDesc = "campaign";
        c.cities = CampaignMaker::r->athens().cities;
        Episode e;
        e.cityName = "Athens";
        e.goals = std::move(goals);
        e.modifiers = std::move(mods);
        e.epStartMonth = TimeScript::r->totalMonths - 1;
        c.episodes.push_back(e);
        // The campaign has to be in place before the next lines take the address of its cities;
        // the local c is gone after the return.
        gs.currentCampaign = std::move(c);
        gs.epDone = false;
        WorldScript::r->cities = &gs.currentCampaign.cities;
        WorldScript::r->conflictData = ConflictData();
        // Drops notices raised before or during setup, so tests see what follows. logLines is not
        // emptied here.
        notices.clear();
        return gs.currentEpisode();
    }

    std::vector<std::string> noticesOf(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& n : notices)
            if (n["notice"].asString() == kind) out.push_back(n["text"].asString());
        return out;
    }
    std::vector<std::string> messageTitles() const {
        std::vector<std::string> out;
        for (const auto& n : notices)
            if (n["notice"].asString() == "message") out.push_back(n["title"].asString());
        return out;
    }
    // The pointer leads into notices, so a new notice or another useEpisode call can invalidate
    // it. Null when no message has arrived.
    const eng::Json* lastMessage() const {
        for (auto it = notices.rbegin(); it != notices.rend(); ++it)
            if ((*it)["notice"].asString() == "message") return &*it;
        return nullptr;
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    eng::UiPanel& panel(const std::string& name) { return eng::Engine::r->ui.panel(name); }
    std::string episodeLabel(const std::string& name) { return panel("episodePanel").label(name).text; }

    // Building records as the construction manager keeps them.
    void addBuilding(int type, bool active, bool ruins = false) {
        auto lb = std::make_shared<LocalBuilding>();
        lb->type = static_cast<uint8_t>(type);
        lb->active = active;
        lb->ruins = ruins;
        lb->constCompleted = true;
        // Ids follow the list's size: "0 0" for the first record, then "1 0".
        lb->id = std::to_string(ConstructionScript::r->placedLbs.size()) + " 0";
        ConstructionScript::r->placedLbs.push_back(lb);
    }
    void setCompleted(int type, int n) {
        auto& v = ConstructionScript::r->nrOfBldsCompl;
        // Grows the counts on demand: type 5 on a vector of 3 gives 6 entries, the new ones zero.
        if (static_cast<int>(v.size()) <= type) v.resize(type + 1, 0);
        v[type] = static_cast<int16_t>(n);
    }
    void clearBuildings() {
        ConstructionScript::r->placedLbs.clear();
        for (auto& n : ConstructionScript::r->nrOfBldsCompl) n = 0;
    }
};

}  // namespace testutil
