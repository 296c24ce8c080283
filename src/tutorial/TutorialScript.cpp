#include "tutorial/TutorialScript.h"

#include <algorithm>

#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/Texts.h"
#include "world/WorldScript.h"

TutorialScript* TutorialScript::r = nullptr;

namespace {

eng::UiModel& ui() { return eng::Engine::r->ui; }
eng::Prefs& prefs() { return eng::Engine::r->prefs; }

// Building kinds the steps count.
constexpr int kMarket = 3;
constexpr int kLumberMill = 13;
constexpr int kFishery = 16;
constexpr int kTradeStation = 20;
constexpr int kFireStation = 21;
constexpr uint8_t kAbydos = 2;

// Pictures of the large panel, one per step.
const char* const stepPictures[23] = {
    "placeholderSprite",  "constructionSprite", "marketSprite",     "shacksSprite",    "householdsSprite",
    "fireStationSprite",  "fisherySprite",      "resourcesSprite",  "warehouseSprite", "lumberMillSprite",
    "tradeStationSprite", "worldMapSprite",     "tradeSprite",      "tradeSprite",     "palaceSprite",
    "palaceSprite",       "towerSprite",        "barracksSprite",   "battleSprite",    "splendorSprite",
    "templeSprite",       "menuSprite",         "placeholderSprite"};

// Menu buttons made available, cumulatively from a step on: category, position.
struct Unlock {
    int32_t fromStep;
    int cat;
    int pos;
};
constexpr Unlock unlocks[] = {
    {2, 0, 3},   // Market
    {3, 0, 0},   // Shack
    {5, 2, 2},   // Fire station
    {6, 1, 5},   // Fishery
    {8, 2, 3},   // Warehouse
    {9, 1, 2},   // Lumber mill
    {10, 2, 1},  // Trade station
    {15, 2, 0},  // Palace
    {16, 1, 8},  // Weaponsmith
    {20, 3, 0},  // Modest temple
};
constexpr int32_t worldButtonFromStep = 11;

std::string catPanel(int cat) { return ConstructionScript::catPanelName(cat); }
std::string catButton(int pos) { return ConstructionScript::catButtonName(pos); }

void setButton(const std::string& panel, const std::string& button, bool on) {
    eng::UiButton& b = ui().panel(panel).button(button);
    b.visible = on;
    b.enabled = on;
}

void showWorldButton(bool on) {
    setButton(TutorialScript::worldButtonPanel, TutorialScript::worldButtonName, on);
}

int32_t clampedPref(const char* key, int32_t def, int32_t lo, int32_t hi) {
    int32_t v = prefs().getInt(key, def);
    if (v < lo || v > hi) {
        eng::log(std::string("stored ") + key + " out of range: " + std::to_string(v));
        v = std::clamp(v, lo, hi);
    }
    return v;
}

}  // namespace

TutorialScript::TutorialScript() { r = this; }
TutorialScript::~TutorialScript() {
    if (r == this) r = nullptr;
}

void TutorialScript::start() {
    ensureUi();
    // Corner button 8 belongs to the running tutorial only.
    if (!tutorialActive) setButton(cornerPanel, cornerButton8, false);
}

void TutorialScript::ensureUi() {
    eng::UiModel& u = ui();
    eng::UiPanel& large = u.panel(largePanel);
    large.label("text");
    large.image("picture");
    large.button("close").label = txt::wordContinue;
    large.button("close").onClick = [this] { closeLargePanel(); };
    u.panel(smallPanel).label("text");
    eng::UiPanel& expl = u.panel(battleExplPanel);
    expl.label("text").text = battleExplText(0);
    expl.label("text2").text = battleExplText(1);
    expl.button("next").label = txt::wordNext;
    expl.button("next").onClick = [] {
        eng::UiPanel& p = ui().panel(battleExplPanel);
        p.label("text").visible = false;
        p.label("text2").visible = true;
        p.button("next").visible = false;
        p.button("close").visible = true;
    };
    expl.button("close").label = txt::wordClose;
    expl.button("close").onClick = [] { ui().hide(battleExplPanel); };
    u.panel(testPanel).label("text");
    eng::UiPanel& inds = u.panel(indPanel);
    for (int i = 0; i <= lastInd; ++i) inds.image("ind" + std::to_string(i)).sprite = "indicatorArrow";
    eng::UiButton& b8 = u.panel(cornerPanel).button(cornerButton8);
    b8.onClick = [this] {
        if (tutorialActive) openLargePanel();
    };
}

std::string TutorialScript::title(const std::string& t) { return "<size=48><b>" + t + "</b></size>\n"; }

std::string TutorialScript::battleExplText(int part) const {
    if (part == 0) return title(txt::tutBattleTitle) + txt::tutBattleText;
    return title(txt::tutStancesTitle) + txt::tutStancesText;
}

void TutorialScript::defineSteps() {
    steps.clear();
    auto add = [this](goalTypes type, int32_t goal, const std::string& t, const std::string& text,
                      const std::string& shortTxt) {
        steps.push_back({type, goal, title(t) + text, shortTxt});
    };
    add(goalTypes::next, 0, txt::tutWelcomeTitle, txt::tutWelcomeText, "");
    add(goalTypes::next, 0, txt::constructionHeading, txt::tutConstructionText, "");
    add(goalTypes::buildMarket, 1, txt::tutBuildMarketTitle, txt::tutBuildMarketText,
        txt::tutBuildMarketGoal);
    add(goalTypes::buildShackInMarketZone, 2, txt::tutBuildShackInMarketZoneTitle,
        txt::tutBuildShackInMarketZoneText, txt::tutBuildShackInMarketZoneGoal);
    add(goalTypes::next, 0, txt::tutHouseholdsTitle, txt::tutHouseholdsText, "");
    add(goalTypes::buildInspector, 1, txt::tutFireHazardsTitle, txt::tutFireHazardsText,
        txt::tutFireHazardsGoal);
    add(goalTypes::buildFishery, 1, txt::tutFoodSourceTitle, txt::tutFoodSourceText, txt::tutFoodSourceGoal);
    add(goalTypes::next, 0, txt::tutResourcesTitle, txt::tutResourcesText, "");
    add(goalTypes::next, 0, txt::tutStorageSpaceTitle, txt::tutStorageSpaceText, "");
    add(goalTypes::activeLumberMills, 2, txt::tutExpandingTheCityTitle, txt::tutExpandingTheCityText,
        txt::tutExpandingTheCityGoal);
    add(goalTypes::activeTradeStation, 1, txt::tutTradeStationsTitle, txt::tutTradeStationsText,
        txt::tutTradeStationsGoal);
    add(goalTypes::tradeWithAbydos, 0, txt::tutOutsideWorldTitle, txt::tutOutsideWorldText,
        txt::tutOutsideWorldGoal);
    add(goalTypes::next, 0, txt::tutTradingTitle, txt::tutTradingText, "");
    add(goalTypes::marbleAmount, 10, txt::tutImportingGoodsTitle, txt::tutImportingGoodsText,
        txt::tutImportingGoodsGoal);
    add(goalTypes::next, 0, txt::tutPalaceTitle, txt::tutPalaceText, "");
    add(goalTypes::hireAdvisor, 0, txt::tutAdministrationTitle, txt::tutAdministrationText,
        txt::tutAdministrationGoal);
    add(goalTypes::next, 0, txt::tutMilitaryTitle, txt::tutMilitaryText, "");
    add(goalTypes::weaponAmount, 1, txt::tutPreparingForWarTitle, txt::tutPreparingForWarText,
        txt::tutPreparingForWarGoal);
    add(goalTypes::next, 0, txt::tutWarfareTitle, txt::tutWarfareText, "");
    add(goalTypes::next, 0, txt::tutAuthorityTitle, txt::tutAuthorityText, "");
    add(goalTypes::chooseGod, 0, txt::tutTemplesTitle, txt::tutTemplesText, txt::tutTemplesGoal);
    add(goalTypes::complete, 0, txt::tutEpisodeProgressionTitle, txt::tutEpisodeProgressionText,
        txt::tutEpisodeProgressionGoal);
    add(goalTypes::end, 0, txt::tutEndOfTutorialTitle, txt::tutEndOfTutorialText, txt::tutEndOfTutorialGoal);
}

// ---------------------------------------------------------------- start and end

void TutorialScript::lightStart() {
    ensureUi();
    tutorialActive = true;
    defineSteps();
    if (TimeScript::r) TimeScript::r->play = true;
    ui().hide("episodePanel");
    currentStep = clampedPref("tutorialStep", 0, 0, lastStep);
    indStep = clampedPref("indStep", -1, -1, lastInd);
    setButton(cornerPanel, cornerButton8, true);
    ui().hide(battleExplPanel);
    ui().hide(testPanel);
    openLargePanel();
    if (ConstructionScript::r) ConstructionScript::r->openCat(0);
    setLimitations(false);
}

void TutorialScript::resetTutorial() {
    hasGottenMarbleGift = false;
    if (GlobalScript::r) GlobalScript::r->removeSaveFile("Neapolis", 0);
    prefs().setInt("tutorialStep", 0);
    hideInds();
    indStep = -1;
    prefs().setInt("indStep", -1);
}

void TutorialScript::leaveTutorial() {
    eng::Engine::r->scheduler.stopAll(nextStepName);
    hideInds();
    tutorialActive = false;
    ui().hide(largePanel);
    ui().hide(smallPanel);
    setButton(cornerPanel, cornerButton8, false);
    showWorldButton(true);
    for (int cat = 0; cat < 4; ++cat)
        for (auto& [name, b] : ui().panel(catPanel(cat)).buttons) {
            b.visible = true;
            b.enabled = true;
        }
}

// ---------------------------------------------------------------- panels

void TutorialScript::updateLargePanel() {
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= steps.size()) return;
    ui().panel(largePanel).label("text").text = steps[currentStep].longTxt;
}

void TutorialScript::updateSmallPanel() {
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= steps.size()) return;
    ui().panel(smallPanel).label("text").text = steps[currentStep].shortTxt;
}

void TutorialScript::openLargePanel() {
    if (steps.empty()) defineSteps();
    updateLargePanel();
    if (TimeScript* t = TimeScript::r) {
        // The same steps as the clock's forced pause. Reopening a panel that is already up
        // keeps the state remembered when it first opened, or the clock would stay paused.
        if (!ui().shown(largePanel)) t->oldPlay = t->play;
        t->forced = true;
        t->play = false;
        t->updateTimeUI(false);
    }
    ui().show(largePanel);
    ui().hide(smallPanel);
    if (currentStep == TutStep::buildShackInMarketZone || currentStep == TutStep::households ||
        currentStep == TutStep::outsideWorld) {
        if (ConstructionScript* c = ConstructionScript::r) {
            c->bldInfoOnOff(false);
            c->resetBldIconPop();
            c->selectedBld = 99;
            c->closeBldCatPanel(false);
        }
    }
}

void TutorialScript::closeLargePanel() {
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= steps.size()) return;
    if (steps[currentStep].type == goalTypes::next) {
        advance(false);
        updateLargePanel();
        SoundScript::r->playButtonPress();
        return;
    }
    if (steps[currentStep].type == goalTypes::complete && GlobalScript::r) GlobalScript::r->checkgoals();
    if (TimeScript* t = TimeScript::r) {
        t->play = t->oldPlay;
        t->forced = false;
        t->updateTimeUI(false);
    }
    SoundScript::r->playClosePanel();
    ui().hide(largePanel);
    openSmallPanel();
    switch (currentStep) {
        case TutStep::buildMarket:
            listen(0);
            break;
        case TutStep::expandingTheCity:
            listen(5);
            break;
        case TutStep::tradeStations:
            listen(6);
            break;
        case TutStep::outsideWorld:
            listen(7);
            break;
        default:
            break;
    }
}

void TutorialScript::openSmallPanel() {
    updateSmallPanel();
    ui().show(smallPanel);
}

void TutorialScript::closeSmallPanel() { ui().hide(smallPanel); }

void TutorialScript::advance(bool justEnable) {
    if (currentStep < lastStep) ++currentStep;
    prefs().setInt("tutorialStep", currentStep);
    setLimitations(justEnable);
}

// ---------------------------------------------------------------- goals

int32_t TutorialScript::goalCount() const {
    const ConstructionScript* c = ConstructionScript::r;
    auto completed = [c](int type) { return c ? c->nrOfBldsComplOf(type) : 0; };
    auto activePlaced = [c](int type) {
        int32_t n = 0;
        if (c)
            for (const auto& lb : c->placedLbs)
                if (lb && lb->type == type && lb->active && !lb->ruins) ++n;
        return n;
    };
    auto stock = [](const char* good) {
        return InventoryScript::r ? InventoryScript::r->checkItem(good) : 0;
    };
    switch (steps[currentStep].type) {
        case goalTypes::buildMarket:
            return completed(kMarket);
        case goalTypes::buildShackInMarketZone: {
            int32_t n = 0;
            if (c)
                for (const auto& lb : c->placedLbs)
                    if (lb && ConstructionScript::isHousehold(lb->type) && lb->constCompleted && !lb->ruins &&
                        c->checkAccess(lb, "market"))
                        ++n;
            return n;
        }
        case goalTypes::buildInspector:
            return completed(kFireStation);
        case goalTypes::buildFishery:
            return completed(kFishery);
        case goalTypes::activeLumberMills:
            return activePlaced(kLumberMill);
        case goalTypes::activeTradeStation:
            return activePlaced(kTradeStation);
        case goalTypes::marbleAmount:
            return stock("marble");
        case goalTypes::weaponAmount:
            return stock("weapon");
        case goalTypes::recruitSoldiers:
            return InventoryScript::r
                       ? InventoryScript::r->items.currentArmySize - InventoryScript::r->startingSoldiers
                       : 0;
        default:
            return 0;
    }
}

bool TutorialScript::goalMet() const {
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= steps.size()) return false;
    switch (steps[currentStep].type) {
        case goalTypes::next:
        case goalTypes::end:
            return false;
        case goalTypes::tradeWithAbydos: {
            const City* abydos = WorldScript::r ? WorldScript::r->cityAt(kAbydos) : nullptr;
            return abydos && abydos->canTrade;
        }
        case goalTypes::hireAdvisor:
            return ConstructionScript::r && ConstructionScript::r->hiredAdvisors[0] != 99;
        case goalTypes::chooseGod:
            return ConstructionScript::r && ConstructionScript::r->choosenGod != 99;
        case goalTypes::complete:
            return GlobalScript::r && GlobalScript::r->currentCampaign.completed;
        default:
            return goalCount() >= steps[currentStep].goal;
    }
}

void TutorialScript::checkStep() {
    if (!tutorialActive) return;
    if (goalMet()) eng::Engine::r->scheduler.start(nextStep(), nextStepName);
}

eng::Routine TutorialScript::nextStep() {
    co_await eng::wait(2);
    advance(true);
    if (steps[currentStep].type == goalTypes::end) {
        updateLargePanel();
        updateSmallPanel();
    } else {
        openLargePanel();
        SoundScript::r->playNextTut();
    }
    // A goal met again while this one waited must not advance a second step.
    eng::Engine::r->scheduler.stopAll(nextStepName);
}

// ---------------------------------------------------------------- limitations and indicators

void TutorialScript::setLimitations(bool justEnable) {
    if (!justEnable) {
        showWorldButton(false);
        for (int cat = 0; cat < 4; ++cat)
            for (auto& [name, b] : ui().panel(catPanel(cat)).buttons) {
                b.visible = false;
                b.enabled = false;
            }
    }
    if (currentStep >= 0 && currentStep <= lastStep)
        ui().panel(largePanel).image("picture").sprite = stepPictures[currentStep];
    for (const Unlock& u : unlocks)
        if (currentStep >= u.fromStep) setButton(catPanel(u.cat), catButton(u.pos), true);
    if (currentStep >= worldButtonFromStep && !(WorldScript::r && WorldScript::r->worldOpen))
        showWorldButton(true);
}

bool TutorialScript::buttonAvailable(int cat, int pos) const {
    const eng::UiPanel* p = ui().find(catPanel(cat));
    if (!p) return false;
    auto it = p->buttons.find(catButton(pos));
    return it != p->buttons.end() && it->second.visible && it->second.enabled;
}

void TutorialScript::hideInds() {
    eng::UiPanel& inds = ui().panel(indPanel);
    for (int i = 0; i <= lastInd; ++i) inds.image("ind" + std::to_string(i)).visible = false;
    ui().hide(indPanel);
}

void TutorialScript::listen(int32_t newIndStep) {
    if (!tutorialActive || newIndStep <= indStep || newIndStep > lastInd) return;
    indStep = newIndStep;
    hideInds();
    ui().panel(indPanel).image("ind" + std::to_string(indStep)).visible = true;
    ui().show(indPanel);
    prefs().setInt("indStep", indStep);
}

void TutorialScript::clearInds() {
    if (tutorialActive) hideInds();
}

int32_t TutorialScript::shownIndicator() const {
    const eng::UiPanel* p = ui().find(indPanel);
    if (!p || !p->shown) return -1;
    for (int i = 0; i <= lastInd; ++i) {
        auto it = p->images.find("ind" + std::to_string(i));
        if (it != p->images.end() && it->second.visible) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- battle explanation

void TutorialScript::inGameBattleExplain() {
    ensureUi();
    ui().hide(largePanel);
    ui().hide(smallPanel);
    ui().hide(testPanel);
    eng::UiPanel& p = ui().panel(battleExplPanel);
    p.label("text").visible = true;
    p.label("text2").visible = false;
    p.button("next").visible = true;
    p.button("close").visible = false;
    ui().show(battleExplPanel);
}

#ifdef OIKIST_DEV
void TutorialScript::debugSkip(int32_t step) {
    eng::Engine::r->scheduler.stopAll(nextStepName);
    currentStep = std::clamp(step, 0, lastStep);
    prefs().setInt("tutorialStep", currentStep);
    if (steps.empty()) defineSteps();
    setLimitations(false);
    updateLargePanel();
    updateSmallPanel();
}
#endif

// ---------------------------------------------------------------- console

eng::Json TutorialScript::dumpFields() const {
    eng::Json j = eng::Json::object();
    j.set("tutorialActive", tutorialActive);
    j.set("currentStep", currentStep);
    eng::Json s = eng::Json::array();
    for (const TutorialStep& st : steps) {
        eng::Json o = eng::Json::object();
        o.set("type", static_cast<int32_t>(st.type));
        o.set("goal", st.goal);
        o.set("longTxt", st.longTxt);
        o.set("shortTxt", st.shortTxt);
        s.push(o);
    }
    j.set("steps", s);
    j.set("indStep", indStep);
    j.set("hasGottenMarbleGift", hasGottenMarbleGift);
    j.set("h", h);
    j.set("he", he);
    return j;
}

void TutorialScript::registerConsole(eng::Registry& reg) {
    using T = TutorialScript;
    reg.bind("TutorialScript.lightStart", &T::lightStart);
    reg.bind("TutorialScript.resetTutorial", &T::resetTutorial);
    reg.bind("TutorialScript.leaveTutorial", &T::leaveTutorial);
    reg.bind("TutorialScript.checkStep", &T::checkStep);
    reg.bind("TutorialScript.clearInds", &T::clearInds);
    reg.bind("TutorialScript.openLargePanel", &T::openLargePanel);
    reg.bind("TutorialScript.closeLargePanel", &T::closeLargePanel);
    reg.bind("TutorialScript.openSmallPanel", &T::openSmallPanel);
    reg.bind("TutorialScript.updateSmallPanel", &T::updateSmallPanel);
    reg.bind("TutorialScript.closeSmallPanel", &T::closeSmallPanel);
    reg.bind("TutorialScript.updateLargePanel", &T::updateLargePanel);
    reg.bind("TutorialScript.inGameBattleExplain", &T::inGameBattleExplain);
    reg.bind("TutorialScript.defineSteps", &T::defineSteps);
    reg.bind("TutorialScript.listen", &T::listen);
    reg.bind("TutorialScript.setLimitations", &T::setLimitations, {eng::orElse(false)});
#ifdef OIKIST_DEV
    reg.bind("TutorialScript.debugSkip", &T::debugSkip, {eng::named("step").within(0, lastStep)});
#endif
    reg.dump("TutorialScript", [this] { return dumpFields(); });
}
