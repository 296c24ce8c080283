/*
 * Leads a new player through a fixed list of steps, each with a long text and, where there is a
 * goal, a short reminder. lightStart builds the list, restores the saved step and opens the large
 * panel, which holds the clock while it is up. Closing that panel either turns to the next page or
 * lets the clock go and leaves the small panel with the goal. checkStep then compares the game's
 * state with the goal and starts a delayed routine that moves on and opens the large panel again.
 * The current step also decides which build buttons are available, and both it and the indicator
 * number are kept in the preferences.
 */
#include "tutorial/TutorialScript.h"

#include <algorithm>

#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "world/WorldScript.h"

TutorialScript* TutorialScript::r = nullptr;

namespace {

// Both shortcuts go through the engine instance without a check, so the engine has to exist before
// anything here runs. They return references, so writes land in the shared model and preferences.
eng::UiModel& ui() { return eng::Engine::r->ui; }
eng::Prefs& prefs() { return eng::Engine::r->prefs; }

// Building kinds the steps count.
constexpr int kMarket = 3;
// These numbers are compared with a placed building's type in goalCount, so they have to stay
// equal to the types ConstructionScript uses.
constexpr int kLumberMill = 13;
constexpr int kFishery = 16;
constexpr int kTradeStation = 20;
constexpr int kFireStation = 21;
// Number of the city whose canTrade flag ends the step about the outside world.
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
    // First step with the button on; the test is "at or past this step", so later steps keep it.
    int32_t fromStep;
    int cat;
    int pos;
};
// A row works on its own, so the order of rows does not matter. At step 6 the rows for 2, 3, 5 and
// 6 apply: market, shack, fire station and fishery are on, while the warehouse waits for step 8.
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
// Step 11 asks for a gift to Abydos, which is sent from the world map, so the button has to be
// there by then.
constexpr int32_t worldButtonFromStep = 11;

std::string catPanel(int cat) { return ConstructionScript::catPanelName(cat); }
std::string catButton(int pos) { return ConstructionScript::catButtonName(pos); }

// Visibility and use are switched together because buttonAvailable asks for both.
void setButton(const std::string& panel, const std::string& button, bool on) {
    eng::UiButton& b = ui().panel(panel).button(button);
    b.visible = on;
    b.enabled = on;
}

void showWorldButton(bool on) {
    setButton(TutorialScript::worldButtonPanel, TutorialScript::worldButtonName, on);
}

// Reads a stored number and forces it into lo..hi, so an edited or outdated preference cannot
// index past a table. With the range starting at -1, a stored -5 is logged and becomes -1. The
// stored value itself is not rewritten here.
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
// Clears the pointer only when it still names this object, so destroying an older instance does
// not cut off a newer one.
TutorialScript::~TutorialScript() {
    if (r == this) r = nullptr;
}

// The panels must be set up before the corner button is touched. If lightStart has already run,
// the tutorial is active and its button stays on.
void TutorialScript::start() {
    ensureUi();
    // Corner button 8 belongs to the running tutorial only.
    if (!tutorialActive) setButton(cornerPanel, cornerButton8, false);
}

// Sets texts and click handlers without showing or hiding a panel. It runs from start, lightStart
// and inGameBattleExplain; repeating it is harmless because it assigns the same values again.
void TutorialScript::ensureUi() {
    eng::UiModel& u = ui();
    eng::UiPanel& large = u.panel(largePanel);
    large.label("text");
    large.image("picture");
    large.button("close").label = "Continue";
    large.button("close").onClick = [this] { closeLargePanel(); };
    u.panel(smallPanel).label("text");
    eng::UiPanel& expl = u.panel(battleExplPanel);
    expl.label("text").text = battleExplText(0);
    expl.label("text2").text = battleExplText(1);
    expl.button("next").label = "Next";
    // Turns the explanation to its second page by swapping which text and which button are
    // visible. Nothing here turns it back; inGameBattleExplain does that before the next showing.
    expl.button("next").onClick = [] {
        eng::UiPanel& p = ui().panel(battleExplPanel);
        p.label("text").visible = false;
        p.label("text2").visible = true;
        p.button("next").visible = false;
        p.button("close").visible = true;
    };
    expl.button("close").label = "Close";
    expl.button("close").onClick = [] { ui().hide(battleExplPanel); };
    u.panel(testPanel).label("text");
    eng::UiPanel& inds = u.panel(indPanel);
    // The bound is inclusive: the images run from ind0 to the one numbered lastInd, the same names
    // that listen and shownIndicator build.
    for (int i = 0; i <= lastInd; ++i) inds.image("ind" + std::to_string(i)).sprite = "indicatorArrow";
    eng::UiButton& b8 = u.panel(cornerPanel).button(cornerButton8);
    // The handler stays attached after the tutorial ends, so it asks for the active flag itself
    // rather than rely on the button being hidden.
    b8.onClick = [this] {
        if (tutorialActive) openLargePanel();
    };
}

// Ends with a line break so that the body text appended by the caller starts on its own line.
std::string TutorialScript::title(const std::string& t) { return "<size=48><b>" + t + "</b></size>\n"; }

std::string TutorialScript::battleExplText(int part) const {
    // Part 0 is the page on ranks and morale; any other number gives the page on stances. The
    // members h and he go before and after a highlighted word.
    if (part == 0)
        return title("Battle") +
               "The armies meet on the field in ranks. Every few moments the soldiers in the " + h +
               "front rows" + he + " strike at each other, and the fallen are replaced from behind. " + h +
               "Towers" + he +
               " shoot arrows at the ranks of the attacker. A side is beaten when it runs out of " + h +
               "soldiers" + he + " or of " + h + "morale" + he + ".";
    return title("Stances") + "Now and then the enemy takes a " + h + "stance" + he +
           ". Answer it quickly with the right button: " + h + "Defend" + he + " when they attack, " + h +
           "Attack" + he +
           " when they leave an opening. A wrong answer, or none at all, gives the enemy the upper hand. If all is lost, you can always " +
           h + "flee" + he + ".";
}

// Rebuilds the whole list. A step's position is its number, so the order here has to match
// TutStep, stepPictures and the fromStep values; inserting a step means moving all of them, and a
// saved step number would then point to another step.
void TutorialScript::defineSteps() {
    // Without this a second call, from lightStart or the console, would append the list again.
    steps.clear();
    // The title is joined to the long text here, so the large panel needs just one label.
    auto add = [this](goalTypes type, int32_t goal, const std::string& t, const std::string& text,
                      const std::string& shortTxt) {
        steps.push_back({type, goal, title(t) + text, shortTxt});
    };
    auto w = [this](const std::string& word) { return h + word + he; };

    // A step of type next has no goal: its 0 is not compared with anything, and its short text is
    // empty because Continue turns the page without opening the small panel.
    add(goalTypes::next, 0, "Welcome to Ancient Greece!",
        "The gods have smiled upon you! You have been chosen to lead the young city of " + w("Neapolis") +
            ". Its citizens look to you to raise their homes, fill their bowls and make their city prosper among the great city states of Greece. These notes will guide your first steps.",
        "");
    add(goalTypes::next, 0, "Construction",
        "Every building comes at a price: " + w("silver") + ", " + w("materials") +
            " such as lumber and marble, and " + w("time") +
            " before it is complete. Some buildings also need " + w("special places") +
            ", like a forest or the shore. Everything you can build is found behind the " +
            w("Build Button") + ".",
        "");
    // Completed markets are counted, so one still under construction does not end the step.
    add(goalTypes::buildMarket, 1, "Markets and distribution",
        "A " + w("market") + " distributes food, wool and oil to the households around it. Open the " +
            w("Build Button") + " and build one. Drag the view with " + w("one finger") +
            "; zoom and rotate with " + w("two") + ".",
        "Build  1  market");
    // Two completed households with market access are needed; the count goes by isHousehold, not
    // by shacks alone.
    add(goalTypes::buildShackInMarketZone, 2, "Building homes",
        w("Shacks") + " are the humblest homes of the city. Each consumes " + w("1 food") +
            " a year and pays " + w("tax") + " into your treasury. Build them near the market, inside its " +
            w("zone") + ", so they can be supplied.",
        "Build  2  shacks\nwithin market zone");
    add(goalTypes::next, 0, "Households",
        "There are three kinds of households: " + w("shacks") + ", " + w("abodes") + " and " +
            w("residences") +
            ". The finer the home, the more it asks for: food, then wool, then oil. Households left wanting for too long are " +
            w("abandoned") + ". Keep a balance between the " + w("citizens") + " your homes house and the " +
            w("jobs") + " your buildings offer.",
        "");
    add(goalTypes::buildInspector, 1, "Fire hazards",
        "Only households start fires, and a fire spreads to its neighbours. A " + w("fire station") +
            " removes the fire hazards in the area around it. You find it in the " + w("Administration") +
            " category. Build one among your homes.",
        "Build  1  fire station");
    add(goalTypes::buildFishery, 1, "Finding a food source",
        "Your citizens will soon be hungry. A " + w("fishery") +
            " brings in food from the sea. Build it on the shore, in the " + w("Production") +
            " category, facing a good " + w("fishing spot") + ".",
        "Build  1  fishery");
    add(goalTypes::next, 0, "Resources",
        "What your buildings produce waits at the building until you " + w("collect") +
            " it by hand: tap the popup above it. Your households " + w("consume") +
            " food and goods as the months pass. The " + w("Top Left Panel") +
            " shows your treasury, your stockpile and how much you hold of each good.",
        "");
    add(goalTypes::next, 0, "Storage space",
        "Your stockpile can only hold so much. Every " + w("warehouse") + " raises its capacity, and the " +
            w("first one is free") + ". When the stockpile is full you can " + w("throw away") +
            " resources to make room.",
        "");
    // Only the active mills are counted. The two shacks in the text are there to provide the
    // workers the mills need.
    add(goalTypes::activeLumberMills, 2, "Expanding the city",
        "Lumber is needed for almost everything. " + w("Lumber mills") +
            " are built in the forests, and each needs " + w("workers") +
            ", so build two more shacks as well. If you need a moment to think, the " + w("Time Button") +
            " pauses the game.",
        "Build  2  lumber mills\nand  2  shacks");
    add(goalTypes::activeTradeStation, 1, "Trade stations",
        "A " + w("trade station") + " lets your city trade with other cities. It needs a " + w("worker") +
            " to be active. Build one.",
        "Have  1  active trade station");
    // The goal is 0 because goalMet decides this one by the city's canTrade flag, not by a count.
    add(goalTypes::tradeWithAbydos, 0, "The outside world",
        "Other cities are watching you. A city opens trade with you once its " + w("opinion") +
            " of you is " + w("5") + " or more. Open the world map with the " + w("World Button") +
            " and send " + w("Abydos") + " a gift to win its favour.",
        "Send a gift to Abydos");
    add(goalTypes::next, 0, "Trading",
        "Abydos is ready to trade. Choose it as the " + w("trade partner") +
            " of your trade station. Every trade uses up some of the city's " + w("trade capacity") +
            ", which returns every " + w("12 months") + ".",
        "");
    // The goal looks at the marble in stock, not at purchases, so marble already held counts
    // towards the 10.
    add(goalTypes::marbleAmount, 10, "Importing goods",
        "Your builders will need " + w("marble") + ", and Neapolis has none to spare. Buy it from " +
            w("Abydos") + " through your trade station.",
        "Have  10  marble");
    add(goalTypes::next, 0, "The Palace",
        "The " + w("palace") + " is the seat of your rule. It improves " + w("taxation") +
            " and lets you hire " + w("advisors") + ". Later it can be " + w("expanded") +
            " to make room for more of them.",
        "");
    add(goalTypes::hireAdvisor, 0, "Growing the administration",
        "Build a " + w("palace") + ", then open its " + w("Palace Panel") + " and " + w("hire an advisor") +
            ". Each advisor serves the city with a lasting benefit.",
        "Build a palace\nand hire an advisor");
    add(goalTypes::next, 0, "The military",
        w("Soldiers") + " defend your city and conquer others. More of them are " + w("recruited") +
            " at the " + w("Barracks") + ", and every recruit needs " + w("weapons") + ".",
        "");
    add(goalTypes::weaponAmount, 1, "Preparing for war",
        "A " + w("Weaponsmith") + " forges weapons from " + w("lumber") + " and " + w("bronze") +
            ". Neapolis has no bronze of its own: it comes from " + w("Lamia") +
            ". Produce your first weapon.",
        "Produce  1  weapon");
    add(goalTypes::next, 0, "Warfare",
        "Your soldiers can " + w("defend") + " the city or " + w("march") +
            " on a foreign one. How a battle is fought will be explained when your first battle begins.",
        "");
    add(goalTypes::next, 0, "Authority",
        "Your " + w("authority") + " is the respect your rule commands. You need it to " + w("move workers") +
            ", to raise " + w("extra taxes") + " and to go to " + w("war") + ". Guard it well.",
        "");
    add(goalTypes::chooseGod, 0, "Temples",
        w("Temples") + " come in two kinds, " + w("modest") + " and " + w("grand") +
            ". A temple lets you choose a " + w("patron god") +
            " whose favour blesses the city. Build a modest temple and choose your god.",
        "Build a temple\nand choose patron god");
    add(goalTypes::complete, 0, "Episode progression",
        "The game is made of " + w("campaigns") + ", each divided into " + w("episodes") +
            " with goals to reach. The " + w("Menu Button") +
            " shows the goals of the current episode. You have reached them all: press the Menu Button and proceed to the next episode.",
        "Proceed to next episode");
    // Last entry: goalMet answers false for this type, so the tutorial rests here until it is left
    // or reset.
    add(goalTypes::end, 0, "End of tutorial",
        "Well done, and thank you for playing the tutorial! Start a regular " + w("campaign") +
            " from the menu, or keep building Neapolis as you please.",
        "Choose a new campaign");
}

// ---------------------------------------------------------------- start and end

void TutorialScript::lightStart() {
    ensureUi();
    tutorialActive = true;
    defineSteps();
    // Must come before openLargePanel, which remembers this value as the state to return to. Set
    // this way, the clock runs once the first goal's panel is closed, even if the game was paused
    // before.
    if (TimeScript::r) TimeScript::r->play = true;
    ui().hide("episodePanel");
    currentStep = clampedPref("tutorialStep", 0, 0, lastStep);
    // -1 means no indicator has been shown yet, which lets listen accept number 0.
    indStep = clampedPref("indStep", -1, -1, lastInd);
    setButton(cornerPanel, cornerButton8, true);
    ui().hide(battleExplPanel);
    ui().hide(testPanel);
    openLargePanel();
    // Follows openLargePanel because on steps 3, 4 and 11 that method calls closeBldCatPanel.
    if (ConstructionScript::r) ConstructionScript::r->openCat(0);
    // Locks everything and opens what the restored step allows, whatever state the buttons were
    // in.
    setLimitations(false);
}

// Forgets the stored progress and the save. The running currentStep is left as it is; the next
// lightStart reads the stored 0.
void TutorialScript::resetTutorial() {
    hasGottenMarbleGift = false;
    if (GlobalScript::r) GlobalScript::r->removeSaveFile("Neapolis", 0);
    prefs().setInt("tutorialStep", 0);
    hideInds();
    indStep = -1;
    prefs().setInt("indStep", -1);
}

// Ends the tutorial but keeps the stored step, so a later lightStart resumes there.
void TutorialScript::leaveTutorial() {
    // A routine still waiting would otherwise advance the step and reopen the large panel after
    // the tutorial has ended.
    eng::Engine::r->scheduler.stopAll(nextStepName);
    hideInds();
    tutorialActive = false;
    ui().hide(largePanel);
    ui().hide(smallPanel);
    setButton(cornerPanel, cornerButton8, false);
    showWorldButton(true);
    // Undoes setLimitations: every button in the four categories comes back, including those no
    // step had reached.
    for (int cat = 0; cat < 4; ++cat)
        for (auto& [name, b] : ui().panel(catPanel(cat)).buttons) {
            b.visible = true;
            b.enabled = true;
        }
}

// ---------------------------------------------------------------- panels

void TutorialScript::updateLargePanel() {
    // The list is empty until defineSteps has run. Negative numbers are ruled out first, since the
    // cast would turn them into huge ones.
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= steps.size()) return;
    ui().panel(largePanel).label("text").text = steps[currentStep].longTxt;
}

void TutorialScript::updateSmallPanel() {
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= steps.size()) return;
    ui().panel(smallPanel).label("text").text = steps[currentStep].shortTxt;
}

void TutorialScript::openLargePanel() {
    // The console can call this before lightStart has filled the list.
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
    // Steps 3, 4 and 11 each follow a step with a goal, so nextStep brings them up through this
    // method and the building selection and menu are cleared. A page turned with Continue does not
    // pass here.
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

// Continue has two outcomes. At step 0 it moves to step 1 and the panel stays up with the clock
// still held; at step 2, which has a goal, it hides the panel, frees the clock and shows the
// reminder.
void TutorialScript::closeLargePanel() {
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= steps.size()) return;
    if (steps[currentStep].type == goalTypes::next) {
        advance(false);
        updateLargePanel();
        SoundScript::r->playButtonPress();
        return;
    }
    // goalMet reads the campaign's completed flag for this step, so closing its panel also has the
    // campaign goals checked.
    if (steps[currentStep].type == goalTypes::complete && GlobalScript::r) GlobalScript::r->checkgoals();
    if (TimeScript* t = TimeScript::r) {
        // Returns to the state from before the panel opened, so a game the player had paused stays
        // paused. The flags are set before the time display is refreshed.
        t->play = t->oldPlay;
        t->forced = false;
        t->updateTimeUI(false);
    }
    SoundScript::r->playClosePanel();
    ui().hide(largePanel);
    openSmallPanel();
    // This path has not changed currentStep, so the indicator belongs to the step just explained.
    // listen ignores a number that was already reached, so reopening and closing the panel does
    // not bring an old arrow back.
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
    // On the last step the number stays put, but it is still stored and the buttons are still
    // updated. The increment comes first because both use the new step.
    if (currentStep < lastStep) ++currentStep;
    prefs().setInt("tutorialStep", currentStep);
    setLimitations(justEnable);
}

// ---------------------------------------------------------------- goals

int32_t TutorialScript::goalCount() const {
    const ConstructionScript* c = ConstructionScript::r;
    auto completed = [c](int type) { return c ? c->nrOfBldsComplOf(type) : 0; };
    // Stricter than completed: the building must be active and not in ruins. A trade station
    // without its worker therefore does not count.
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
    // Indexes the list without a check; the caller must have made sure that currentStep is inside
    // it, as goalMet does.
    switch (steps[currentStep].type) {
        case goalTypes::buildMarket:
            return completed(kMarket);
        case goalTypes::buildShackInMarketZone: {
            // Empty entries, unfinished homes, ruins and homes without market access are passed
            // over. Three finished shacks with one outside the zone give 2.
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
            // Counts just the soldiers beyond the starting ones: an army of 12 that began with 10
            // gives 2.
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
        // These steps are never met by the state of the game; a next step moves on through the
        // Continue button.
        case goalTypes::next:
        case goalTypes::end:
            return false;
        case goalTypes::tradeWithAbydos: {
            // Without a world or without the city the goal counts as not met.
            const City* abydos = WorldScript::r ? WorldScript::r->cityAt(kAbydos) : nullptr;
            return abydos && abydos->canTrade;
        }
        case goalTypes::hireAdvisor:
            // The first advisor slot holding 99 means the goal is still open; the patron god below
            // is tested the same way.
            return ConstructionScript::r && ConstructionScript::r->hiredAdvisors[0] != 99;
        case goalTypes::chooseGod:
            return ConstructionScript::r && ConstructionScript::r->choosenGod != 99;
        case goalTypes::complete:
            return GlobalScript::r && GlobalScript::r->currentCampaign.completed;
        // The count decides here. A type whose goal is 0 needs a case of its own above, because 0
        // >= 0 would end its step at once.
        default:
            return goalCount() >= steps[currentStep].goal;
    }
}

void TutorialScript::checkStep() {
    if (!tutorialActive) return;
    // Each call while the goal is met starts another waiting routine; the first to finish stops
    // the rest by their shared name.
    if (goalMet()) eng::Engine::r->scheduler.start(nextStep(), nextStepName);
}

eng::Routine TutorialScript::nextStep() {
    // The goal is not tested again after the wait, so spending the marble in the meantime does not
    // hold the step back.
    co_await eng::wait(2);
    // Buttons are only added here, so those already on stay untouched while the player is
    // building.
    advance(true);
    // The final step does not interrupt the game: its texts are put in place and the large panel
    // stays closed until the player opens it with the corner button.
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
    // With false everything is locked first and then rebuilt from the current step, which also
    // works after a jump backwards. With true nothing is taken away.
    if (!justEnable) {
        showWorldButton(false);
        for (int cat = 0; cat < 4; ++cat)
            for (auto& [name, b] : ui().panel(catPanel(cat)).buttons) {
                b.visible = false;
                b.enabled = false;
            }
    }
    // stepPictures has 23 entries, for steps 0 to 22, and lastStep must not go beyond them.
    if (currentStep >= 0 && currentStep <= lastStep)
        ui().panel(largePanel).image("picture").sprite = stepPictures[currentStep];
    for (const Unlock& u : unlocks)
        if (currentStep >= u.fromStep) setButton(catPanel(u.cat), catButton(u.pos), true);
    // While the world map is open the button is not switched on here.
    if (currentStep >= worldButtonFromStep && !(WorldScript::r && WorldScript::r->worldOpen))
        showWorldButton(true);
}

// A missing panel or button counts as not available.
bool TutorialScript::buttonAvailable(int cat, int pos) const {
    const eng::UiPanel* p = ui().find(catPanel(cat));
    if (!p) return false;
    auto it = p->buttons.find(catButton(pos));
    return it != p->buttons.end() && it->second.visible && it->second.enabled;
}

// Leaves indStep alone, so the indicators already reached are still remembered after they are
// hidden.
void TutorialScript::hideInds() {
    eng::UiPanel& inds = ui().panel(indPanel);
    for (int i = 0; i <= lastInd; ++i) inds.image("ind" + std::to_string(i)).visible = false;
    ui().hide(indPanel);
}

void TutorialScript::listen(int32_t newIndStep) {
    // Indicators only move forward, though they may skip. With indStep at 5, the numbers 3 and 5
    // are ignored and 6 is accepted.
    if (!tutorialActive || newIndStep <= indStep || newIndStep > lastInd) return;
    indStep = newIndStep;
    // Puts out the previous arrow so that one is lit at a time. It hides the panel too, which is
    // why the panel is shown again below.
    hideInds();
    ui().panel(indPanel).image("ind" + std::to_string(indStep)).visible = true;
    ui().show(indPanel);
    prefs().setInt("indStep", indStep);
}

void TutorialScript::clearInds() {
    if (tutorialActive) hideInds();
}

// Answers from what the UI model shows, not from indStep, which keeps its number after the arrow
// is gone. The result is -1 when nothing is visible.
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
    // Does not ask whether the tutorial is active, so a battle can be explained outside it as
    // well.
    ensureUi();
    ui().hide(largePanel);
    ui().hide(smallPanel);
    ui().hide(testPanel);
    eng::UiPanel& p = ui().panel(battleExplPanel);
    // Goes back to the first page, since an earlier reading may have ended on the second.
    p.label("text").visible = true;
    p.label("text2").visible = false;
    p.button("next").visible = true;
    p.button("close").visible = false;
    ui().show(battleExplPanel);
}

#ifdef OIKIST_DEV
void TutorialScript::debugSkip(int32_t step) {
    // A waiting routine would otherwise add one more step to the one chosen here.
    eng::Engine::r->scheduler.stopAll(nextStepName);
    currentStep = std::clamp(step, 0, lastStep);
    prefs().setInt("tutorialStep", currentStep);
    if (steps.empty()) defineSteps();
    // The jump may go backwards, so buttons of later steps have to be locked again.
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
    // Writes out the whole list with its full texts, not just the current step; the type appears
    // as its number.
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
    // Wraps an operation without arguments or result. The registry is captured by reference for
    // use during this call, while the function is moved into the stored handler, which outlives
    // it.
    auto none = [&reg](const std::string& name, std::function<void()> fn) {
        reg.op("TutorialScript." + name, [fn = std::move(fn)](eng::Args&) {
            fn();
            return eng::Json();
        });
    };
    none("lightStart", [this] { lightStart(); });
    none("resetTutorial", [this] { resetTutorial(); });
    none("leaveTutorial", [this] { leaveTutorial(); });
    none("checkStep", [this] { checkStep(); });
    none("clearInds", [this] { clearInds(); });
    none("openLargePanel", [this] { openLargePanel(); });
    none("closeLargePanel", [this] { closeLargePanel(); });
    none("openSmallPanel", [this] { openSmallPanel(); });
    none("updateSmallPanel", [this] { updateSmallPanel(); });
    none("closeSmallPanel", [this] { closeSmallPanel(); });
    none("updateLargePanel", [this] { updateLargePanel(); });
    none("inGameBattleExplain", [this] { inGameBattleExplain(); });
    none("defineSteps", [this] { defineSteps(); });
    reg.op("TutorialScript.listen", [this](eng::Args& a) {
        listen(static_cast<int32_t>(a.i(0)));
        return eng::Json();
    });
    reg.op("TutorialScript.setLimitations", [this](eng::Args& a) {
        // The default is false, so a call without an argument locks the buttons and rebuilds them.
        setLimitations(a.b(0, false));
        return eng::Json();
    });
#ifdef OIKIST_DEV
    reg.op("TutorialScript.debugSkip", [this](eng::Args& a) {
        // The allowed range is passed along here as well, in addition to the clamp inside
        // debugSkip.
        debugSkip(static_cast<int32_t>(a.i(0, 0, lastStep, "step")));
        return eng::Json();
    });
#endif
    reg.dump("TutorialScript", [this] { return dumpFields(); });
}
