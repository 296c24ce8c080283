#pragma once
// The guided tutorial played in Neapolis: steps, goals, menu limitations and indicators.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Registry.h"
#include "engine/Scheduler.h"
#include "tutorial/TutStep.h"

// What ends a tutorial step (values are fixed).
enum class goalTypes : int32_t {
    next = 0,
    end = 1,
    buildMarket = 2,
    buildShackInMarketZone = 3,
    buildInspector = 4,
    buildFishery = 5,
    activeLumberMills = 6,
    activeTradeStation = 7,
    marbleAmount = 8,
    tradeWithAbydos = 9,
    hireAdvisor = 10,
    chooseGod = 11,
    recruitSoldiers = 12,
    complete = 13,
    weaponAmount = 14,
};

class TutorialStep {
  public:
    goalTypes type = goalTypes::next;
    int32_t goal = 0;
    std::string longTxt;
    std::string shortTxt;
};

class TutorialScript {
  public:
    static TutorialScript* r;

    TutorialScript();
    ~TutorialScript();
    TutorialScript(const TutorialScript&) = delete;
    TutorialScript& operator=(const TutorialScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    static constexpr int32_t lastStep = TutStep::endOfTutorial;
    static constexpr int32_t lastInd = 7;

    bool tutorialActive = false;
    int32_t currentStep = 0;
    std::vector<TutorialStep> steps;
    int32_t indStep = -1;
    bool hasGottenMarbleGift = false;
    std::string h = "<color=#3284C1><b>";
    std::string he = "</color></b>";

    void lightStart();
    void resetTutorial();
    void leaveTutorial();
    void defineSteps();
    void checkStep();
    void listen(int32_t newIndStep);
    void clearInds();
    void openLargePanel();
    void closeLargePanel();
    void openSmallPanel();
    void updateSmallPanel();
    void closeSmallPanel();
    void updateLargePanel();
    void setLimitations(bool justEnable);
    void inGameBattleExplain();
#ifdef OIKIST_DEV
    void debugSkip(int32_t step);
#endif

    // Queries for the subsystems that hold back while the tutorial runs. Each is false
    // when the tutorial is not active.
    // The pause button refuses ("Can't pause right now!").
    bool blocksPause() const { return tutorialActive && currentStep < TutStep::expandingTheCity; }
    // No fires, earthquakes, abandonment, household upgrades or downgrades.
    bool blocksDisasters() const { return tutorialActive; }
    bool blocksUpgrades() const { return tutorialActive; }
    bool blocksAbandonment() const { return tutorialActive; }
    // The random event draw yields no ordinary event (only the marble gift may run).
    bool blocksRandomEvents() const { return tutorialActive; }
    // Attacks and demands on foreign cities are refused ("Can't do that in tutorial").
    bool blocksAttacksAndDemands() const { return tutorialActive; }
    // At this step a Shack outside market coverage cannot be confirmed.
    bool requiresShackInMarketZone() const {
        return tutorialActive && currentStep == TutStep::buildShackInMarketZone;
    }
    // Corner button 1 comes back after the menu closes (always outside the tutorial).
    // The world map's button stays back until the tutorial reaches the trade stations.
    bool holdsWorldButton() const { return tutorialActive && currentStep <= TutStep::tradeStations; }
    bool allowsCornerButton1() const { return !tutorialActive || currentStep >= TutStep::outsideWorld; }
    // The episode goal of kind finishTut counts as achieved.

    // Name of the delayed step advance routine (its twins are stopped when one fires).
    static constexpr const char* nextStepName = "TutorialScript.nextStep";

    // UI model names.
    static constexpr const char* largePanel =
        "tutorialLarge";  // label "text", image "picture", button "close"
    static constexpr const char* smallPanel = "tutorialSmall";           // label "text"
    static constexpr const char* battleExplPanel = "battleExplanation";  // labels "text", "text2"
    static constexpr const char* testPanel = "tutorialTest";
    static constexpr const char* indPanel = "indContainer";  // images "ind0".."ind7"
    static constexpr const char* cornerPanel = "cornerButtons";
    static constexpr const char* cornerButton8 = "b8";  // reopens the large panel
    static constexpr const char* worldButtonPanel = "cornerButtons";
    static constexpr const char* worldButtonName = "b1";  // the world map button

    // The current step's goal is met now.
    bool goalMet() const;
    // The count compared with the goal for the counting kinds.
    int32_t goalCount() const;
    // The menu button at (category, position) is shown and usable.
    bool buttonAvailable(int cat, int pos) const;
    // The indicator shown now, -1 for none.
    int32_t shownIndicator() const;
    eng::Json dumpFields() const;

  private:
    eng::Routine nextStep();
    void ensureUi();
    void advance(bool justEnable);
    void hideInds();
    static std::string title(const std::string& t);
    std::string battleExplText(int part) const;
};
