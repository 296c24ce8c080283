// Measuring the goals, the episode's completion, the challenges and the campaign menu's marks.
#include <array>

#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutStep.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

namespace {

// Building kinds the goals count.
constexpr int32_t residence = 2, abode = 1, palace1 = 4, farm = 6, grove = 7, monument = 9, modestTemple = 11,
                  grandTemple = 12, quarry = 14, smelter = 15, weaponsmith = 19, theatre = 22, barracks = 23,
                  tower = 24, palace2 = 26, palace3 = 27;

// A negative kind, or one past the end of the table, counts as zero, so a short table reads as
// nothing built. This uses the table of completed buildings, while nrOfActiveBlds walks the placed
// ones.
int32_t completed(int32_t type) {
    const auto& n = ConstructionScript::r->nrOfBldsCompl;
    return type >= 0 && type < static_cast<int32_t>(n.size()) ? n[type] : 0;
}

// These goals hold goalYes or goalNo in current, so checkgoals compares them with goalYes and not
// with target. A new yes/no goal must be added here as well as in measure, or its target would be
// read as a threshold.
bool isYesNo(GoalType t) {
    return t == GoalType::finishTut || t == GoalType::openTrade || t == GoalType::controlCity;
}

int32_t yesNo(bool yes) { return yes ? goalYes : goalNo; }

// The count is taken afresh on each call, so a city that stops being tributary lowers it at the
// next check.
int32_t conqueredCities(const Campaign& camp) {
    int32_t n = 0;
    for (const City& c : camp.cities)
        if (c.status == cityStatus::tributary) ++n;
    return n;
}

// For openTrade and controlCity a goal's target is an index into the campaign's cities, not an
// amount. An index out of range gives null, which measure turns into goalNo. The pointer refers
// into the campaign's own list, so use it at once and do not store it.
const City* worldCity(const Campaign& camp, int32_t nr) {
    if (nr < 0 || nr >= static_cast<int32_t>(camp.cities.size())) return nullptr;
    return &camp.cities[nr];
}

// The key serves three uses: the preference that records the win, the title in the panel and the
// name in the announcement. Changing a key therefore makes a win stored under the old one
// invisible. The colour tints the icon once the challenge is won.
struct Challenge {
    const char* key;
    const char* panelText;
    uint8_t r, g, b;
};

// Slot order of the challenge panel; Hero is won only when a campaign is finished.
constexpr std::array<Challenge, 8> challenges = {{
    {"Hero", txt::challengeHeroDesc, 236, 205, 155},
    {"Midas", txt::challengeMidasDesc, 177, 200, 212},
    {"Autocrat", txt::challengeAutocratDesc, 224, 212, 138},
    {"Megalopolis", txt::challengeMegalopolisDesc, 214, 193, 177},
    {"Devout", txt::challengeDevoutDesc, 212, 191, 221},
    {"Fancy living", txt::challengeFancyLivingDesc, 199, 233, 224},
    {"Hegemon", txt::challengeHegemonDesc, 219, 179, 179},
    {"Beloved", txt::challengeBelovedDesc, 181, 214, 186},
}};

// The position ties a city to its mark on the menu page, and the name builds its preference key:
// Athens at index 1 gives "Athens done" and complInd1. Reordering or renaming breaks one link or
// the other.
constexpr std::array<const char*, 6> campaignCities = {"Neapolis", "Athens", "Sparta",
                                                       "Corinth",  "Naxos",  "Miletos"};

// Red takes the highest byte and alpha the lowest, so 175, 175, 175, 100 gives 0xAFAFAF64. Each
// channel is widened before the shift, since a uint8_t would be promoted to signed int and a red
// of 128 or more would reach its sign bit.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
}

// Only the presence of the key counts, so a key stored with the value 0 would also read as set.
bool prefSet(const std::string& key) { return eng::Engine::r->prefs.hasKey(key); }

}  // namespace

// Empty slots in the list are skipped. As an inactive building does not count, the result, and a
// goal measured by it, can fall as well as rise.
int32_t GlobalScript::nrOfActiveBlds(int32_t type) const {
    int32_t n = 0;
    // A ruin keeps its kind but works no more.
    for (const auto& lb : ConstructionScript::r->placedLbs)
        if (lb && lb->type == type && lb->active && !lb->ruins) ++n;
    return n;
}

// The goal's current value as the goal table measures it.
static int32_t measure(const GlobalScript& gs, const Goal& g) {
    const Campaign& camp = gs.currentCampaign;
    auto* inv = InventoryScript::r;
    const auto& items = inv->items;
    switch (g.type) {
        case GoalType::finishTut:
            // Equality, not "at least": the goal reads yes only while the tutorial stands at this
            // very step.
            return yesNo(TutorialScript::r->currentStep == TutStep::episodeProgression);
        case GoalType::endless:
            // The value is a placeholder, because checkgoals handles an endless goal before it
            // compares anything.
            return 0;
        case GoalType::treasury:
            return items.treasury;
        case GoalType::foodStock:
            return inv->checkItem("food");
        case GoalType::woolStock:
            return inv->checkItem("wool");
        case GoalType::oilStock:
            return inv->checkItem("oil");
        case GoalType::lumberStock:
            return inv->checkItem("lumber");
        case GoalType::marbleStock:
            return inv->checkItem("marble");
        case GoalType::bronzeStock:
            return inv->checkItem("bronze");
        case GoalType::weaponStock:
            return inv->checkItem("weapon");
        case GoalType::sculptureStock:
            return inv->checkItem("sculpture");
        case GoalType::armySize:
            return items.currentArmySize;
        case GoalType::populationSize:
            return items.workerSupply;
        case GoalType::authority:
            return items.authority;
        case GoalType::openTrade: {
            const City* c = worldCity(camp, g.target);
            return yesNo(c && c->canTrade);
        }
        case GoalType::controlCity: {
            const City* c = worldCity(camp, g.target);
            return yesNo(c && c->status == cityStatus::tributary);
        }
        case GoalType::conqueredCitiesNr:
            return conqueredCities(camp);
        case GoalType::templeNr:
            // Both temple kinds count here, so one completed grand temple advances this goal and
            // largeTempleNr alike.
            return completed(modestTemple) + completed(grandTemple);
        case GoalType::largeTempleNr:
            return completed(grandTemple);
        case GoalType::abodesNr:
            return gs.nrOfActiveBlds(abode);
        case GoalType::farmNr:
            return gs.nrOfActiveBlds(farm);
        case GoalType::towerNr:
            return gs.nrOfActiveBlds(tower);
        case GoalType::theatreNr:
            return gs.nrOfActiveBlds(theatre);
        case GoalType::groveNr:
            return gs.nrOfActiveBlds(grove);
        case GoalType::weaponSmithNr:
            return gs.nrOfActiveBlds(weaponsmith);
        case GoalType::smelterNr:
            return gs.nrOfActiveBlds(smelter);
        case GoalType::quarryNr:
            return gs.nrOfActiveBlds(quarry);
        case GoalType::palaceLv: {
            // Each later test overwrites the earlier one, so the highest palace wins: completed
            // palaces of the first and third kind give 3, whether or not the second was ever
            // built.
            int32_t lv = noPalace;
            if (completed(palace1) > 0) lv = 1;
            if (completed(palace2) > 0) lv = 2;
            if (completed(palace3) > 0) lv = 3;
            return lv;
        }
        case GoalType::statueNr:
            return completed(monument);
        case GoalType::residenceNr:
            return gs.nrOfActiveBlds(residence);
        case GoalType::barracksNr:
            return gs.nrOfActiveBlds(barracks);
    }
    // The switch has no default, so a type without a case ends up here and measures as 0. The log
    // line is the only sign of it.
    eng::log("checkgoals: unknown goal type " + std::to_string(static_cast<int32_t>(g.type)));
    return 0;
}

void GlobalScript::setGoalTexts(const std::string& footer, const std::string& goals,
                                const std::string& states) {
    auto& panel = eng::Engine::r->ui.panel("episodePanel");
    panel.label("footer").text = footer;
    panel.label("goals").text = goals;
    panel.label("goalStates").text = states;
}

// Every goal is measured anew on each call, and the results are written back to the episode. The
// achieved flags of the last call are thus the memory for announcing progress, while epDone is the
// memory for announcing completion.
void GlobalScript::checkgoals() {
    auto& panel = eng::Engine::r->ui.panel("episodePanel");
    // 1. A completed campaign shows no goals.
    if (currentCampaign.completed) {
        setGoalTexts("", "", "");
        return;
    }
    // Held by reference, because the loop below must store current and achieved in the campaign
    // itself.
    Episode& ep = currentEpisode();
    const auto* colors = StandardColors::r;
    // Both marks end in a line break, which gives each measured goal its own row in the state
    // column.
    const std::string yes = "   " + colors->goodGreenTxt + "o</color>\n";
    const std::string no = "   " + colors->badRedTxt + "x</color>\n";

    // 2.-4. Measure every goal and write the goal-state column.
    int32_t achievedBefore = 0;
    // This must run before the next loop overwrites the flags. With two achieved before and three
    // after, progress is announced at the end; equal counts stay silent.
    for (const Goal& g : ep.goals)
        if (g.achieved) ++achievedBefore;
    // Completion is assumed until something denies it: an open goal, an endless goal or an
    // overlord.
    bool complete = true;
    std::string states;
    int32_t achievedNow = 0;
    for (Goal& g : ep.goals) {
        g.current = measure(*this, g);
        if (g.type == GoalType::endless) {
            // An endless goal keeps the episode open even when every other goal is met, and it
            // adds no row to the state column.
            g.achieved = false;
            complete = false;
            continue;
        }
        g.achieved = isYesNo(g.type) ? g.current == goalYes : g.current >= g.target;
        if (g.achieved)
            ++achievedNow;
        else
            complete = false;
        // A palace goal shows its level as text. Level 2 against a target of 3 gives the text for
        // level 2 and a red x; anything outside 1 to 3 reads as no palace.
        if (g.type == GoalType::palaceLv) {
            std::string lv = g.current >= 1 && g.current <= 3 ? txt::fmt<txt::goalStateLevel>(g.current)
                                                              : txt::goalStateNoPalace;
            states += lv + (g.achieved ? yes : no);
        } else if (isYesNo(g.type)) {
            states += g.achieved ? txt::goalStateYes + yes : txt::goalStateNo + no;
        } else {
            states += std::to_string(g.current) + (g.achieved ? yes : no);
        }
    }
    // Written before the footer is decided, so each of the exits below leaves fresh states on the
    // panel.
    panel.label("goalStates").text = states;

    // 5.-6. The footer; a player who serves an overlord must first be free.
    bool endlessFirst = !ep.goals.empty() && ep.goals.front().type == GoalType::endless;
    std::string footer = endlessFirst ? "" : txt::goalsFooter;
    // One overlord is enough to block completion, even with all goals achieved, so the search
    // stops at the first. An episode that opens with an endless goal keeps its empty footer and
    // shows no warning.
    for (const City& c : currentCampaign.cities) {
        if (c.status != cityStatus::overlord) continue;
        complete = false;
        if (!endlessFirst) footer = txt::fmt<txt::goalsFooterNotFree>(colors->badRedTxt);
        break;
    }

    auto* ts = TimeScript::r;
    if (complete) {
        // 7. Not in the month of a pending battle: its outcome may change everything.
        if (WorldScript::r->conflictData.battleMonth == ts->totalMonths) {
            // epDone and the completion mark stay as they were, so an episode already celebrated
            // is not celebrated again once the battle month has passed.
            panel.label("footer").text = footer;
            return;
        }
        // epDone limits the announcement, sound and mark to the first check that finds everything
        // achieved. It is cleared below when a goal lapses, so winning the goal back celebrates
        // again.
        if (!epDone) {
            UIScript::r->announcement(txt::campAllGoalsAchieved);
            SoundScript::r->playEpisodeComplete();
            setCampaignCompleteMark(true);
            epDone = true;
        }
        panel.label("footer").text = txt::fmt<txt::campGoalsAllDone>(colors->goodGreenTxt);
        return;
    }

    // 8. Still open: announce progress, except in the episode's first month and during a load.
    panel.label("footer").text = footer;
    // Completion can be revoked: a lost goal or a new overlord takes the mark away at the next
    // check.
    epDone = false;
    setCampaignCompleteMark(false);
    // An episode begun in month 12 is silent in month 12 and speaks from month 13. The flags were
    // already updated above, so goals met during the silence are not announced later.
    if (ep.epStartMonth >= ts->totalMonths || loading_) return;
    if (achievedNow > achievedBefore)
        UIScript::r->announcement(
            txt::fmt<txt::campGoalsAchieved>(std::to_string(achievedNow), std::to_string(ep.goals.size())));
}

// Tests all conditions but awards only the first that holds and is not yet stored. The preference
// is what makes each award happen once. With 1000 in the treasury and authority 100, one check
// awards Midas and the next, if authority still holds, Autocrat.
void GlobalScript::checkChallenges() {
    if (freeMode) return;
    const auto& items = InventoryScript::r->items;
    const auto& cities = currentCampaign.cities;
    // A campaign without cities gives false; otherwise the two city challenges would be won with
    // nothing to judge.
    auto everyCity = [&](auto pred) {
        if (cities.empty()) return false;
        for (const City& c : cities)
            if (!pred(c)) return false;
        return true;
    };
    // The entries must stay in the order of the challenges array, since the loop below pairs them
    // by index. Slot 0 only keeps the numbering aligned.
    const bool holds[8] = {
        false,  // Hero: checkHeroChallange
        items.treasury >= 1000,
        items.authority >= 100,
        items.workerSupply >= 20,
        [] {
            // The size test comes first because the table may be too short to have an entry 12.
            const auto& n = ConstructionScript::r->nrOfBldsCompl;
            return n.size() > 12 && n[12] >= 3;
        }(),
        nrOfActiveBlds(2) >= 10,
        everyCity(
            [](const City& c) { return c.status == 0 || c.status == 2 || c.status == 4 || c.status == 9; }),
        everyCity([](const City& c) { return c.opinion > 9 || c.status == 0 || c.status == 9; }),
    };
    // At most one challenge per check, in slot order.
    for (size_t i = 1; i < challenges.size(); ++i) {
        if (!holds[i] || prefSet(challenges[i].key)) continue;
        eng::Engine::r->prefs.setInt(challenges[i].key, 1);
        UIScript::r->announcement(txt::fmt<txt::campChallengeCompleted>(challenges[i].key));
        SoundScript::r->playBattleWin();
        return;
    }
}

// Needs the "done" key of all six cities, and the first one absent ends the check. Once "Hero" is
// stored the method stays silent.
void GlobalScript::checkHeroChallange() {
    if (freeMode || prefSet("Hero")) return;
    for (const char* city : campaignCities)
        if (!prefSet(std::string(city) + " done")) return;
    eng::Engine::r->prefs.setInt("Hero", 1);
    UIScript::r->announcement(txt::campHeroChallengeAchieved);
    SoundScript::r->playBattleInterSuccess();
}

// Each opening starts with no selection and no description. The images are found by slot number,
// so the order of the array must match the layout of the panel. Challenges not yet won are drawn
// grey and faint.
void GlobalScript::openChallenges() {
    auto& ui = eng::Engine::r->ui;
    auto& panel = ui.panel("challengePanel");
    panel.label("desc").text = "";
    for (size_t i = 0; i < challenges.size(); ++i) {
        const Challenge& c = challenges[i];
        std::string n = std::to_string(i);
        panel.image("select" + n).visible = false;
        bool won = prefSet(c.key);
        panel.image("frame" + n).tint = won ? rgba(255, 255, 255, 255) : rgba(175, 175, 175, 100);
        panel.image("icon" + n).tint = won ? rgba(c.r, c.g, c.b, 255) : rgba(175, 175, 175, 100);
    }
    ui.show("challengePanel");
}

// The name must equal a challenge key exactly. All selection frames are hidden first so that only
// one can show; an unknown name leaves none selected, keeps the old description and is logged.
void GlobalScript::openChallenge(const std::string& chal) {
    auto& panel = eng::Engine::r->ui.panel("challengePanel");
    for (size_t i = 0; i < challenges.size(); ++i) panel.image("select" + std::to_string(i)).visible = false;
    for (size_t i = 0; i < challenges.size(); ++i) {
        const Challenge& c = challenges[i];
        if (chal != c.key) continue;
        panel.image("select" + std::to_string(i)).visible = true;
        std::string text = std::string(c.key) + "\n" + StandardColors::r->lightGreyTxt + c.panelText;
        if (prefSet(c.key)) text += txt::fmt<txt::campCompleted>(StandardColors::r->goodGreenTxt);
        panel.label("desc").text = text;
        return;
    }
    eng::log("openChallenge: no challenge called '" + chal + "'");
}

void GlobalScript::closeChallenges() {
    eng::Engine::r->ui.hide("challengePanel");
    SoundScript::r->playClosePanel();
}

// Visibility is set both ways, so a mark disappears again if its key is gone. These are the same
// keys that checkHeroChallange reads.
void GlobalScript::setComplInds() {
    auto& page = eng::Engine::r->ui.panel("campPage");
    for (size_t i = 0; i < campaignCities.size(); ++i)
        page.image("complInd" + std::to_string(i)).visible =
            prefSet(std::string(campaignCities[i]) + " done");
}
