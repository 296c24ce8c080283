// The tutorial's steps in the order it shows them (TutorialScript::currentStep).
#pragma once

namespace TutStep {
enum Step : int {
    welcome = 0,
    construction = 1,
    buildMarket = 2,
    buildShackInMarketZone = 3,
    households = 4,
    fireHazards = 5,
    foodSource = 6,
    resources = 7,
    storageSpace = 8,
    expandingTheCity = 9,
    tradeStations = 10,
    outsideWorld = 11,
    trading = 12,
    importingGoods = 13,
    palace = 14,
    administration = 15,
    military = 16,
    preparingForWar = 17,
    warfare = 18,
    authority = 19,
    temples = 20,
    episodeProgression = 21,
    endOfTutorial = 22,
};
}  // namespace TutStep
