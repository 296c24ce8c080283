// Start-up, the shared reset, the frame-rate measurement and the console reach of GlobalScript.
#include "gameflow/GlobalScript.h"

#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/SaveJson.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

GlobalScript* GlobalScript::r = nullptr;

GlobalScript::GlobalScript() { r = this; }
GlobalScript::~GlobalScript() {
    if (frameCb_ && eng::Engine::r) eng::Engine::r->scheduler.removeCallback(frameCb_);
    if (r == this) r = nullptr;
}

Episode& GlobalScript::currentEpisode() {
    auto& eps = currentCampaign.episodes;
    if (currentCampaign.currentEpisodeIndex < eps.size()) return eps[currentCampaign.currentEpisodeIndex];
    return noEpisode_;
}

const Episode& GlobalScript::currentEpisode() const {
    auto& eps = currentCampaign.episodes;
    if (currentCampaign.currentEpisodeIndex < eps.size()) return eps[currentCampaign.currentEpisodeIndex];
    return noEpisode_;
}

uint32_t GlobalScript::campaignTint() const {
    const std::vector<uint8_t>& c = currentCampaign.campaignColor;
    if (c.size() < 3) return 0xFFFFFFFF;
    return (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | 0xFFu;
}

void GlobalScript::start() {
    auto* e = eng::Engine::r;
    buildMenus();
    frameCb_ = e->scheduler.onFrame([this, e](double frameSeconds) {
        if (checkFps) fpsCalc(static_cast<float>(frameSeconds));
        // With a window the player hears of a finished save on the next frame. Headless, the
        // console tells after each command, so that the output does not depend on the disk.
        if (!e->headless) deliverSaves(0);
    });

    // 1. No waiting for the display; 30 frames a second are enough.
    e->screen.vSync = false;
    e->screen.targetFrameRate = 30;

    // 2. The game saved last, or on the very first start the tutorial campaign. A save that
    // cannot be read counts as none.
    // A save in the middle of its renames has no main file for a moment: load() finds the
    // backup or the new file itself, so nothing is tested beforehand.
    tellIfSettingsReset();
    std::string recent = savePathFromPref("recentSave");
    bool resumed = !recent.empty() && load(recent, true);
    // Without it (settings lost, or its file unreadable) the newest save that reads is played:
    // the tutorial would write over a save nobody has read.
    if (!resumed) resumed = resumeNewestSave(recent);
    if (!resumed) {
        if (!recent.empty()) eng::log("start-up: could not resume '" + recent + "'; the tutorial begins");
        // Like every other start, the calendar is set first so that its day count and month
        // agree from the first tick on.
        TimeScript::r->loadTime(0);
        readCampaign("Neapolis campaign", 0);
        e->screen.qualityLevel = 2;
        checkFps = true;
    }
    showInGameUI(true);

    // 3.-7. Displays, tutorial, camera, marks and goals, the first building category.
    TimeScript::r->updateTimeUI(true);
    const std::string& city = currentEpisode().cityName;
    if (city == "Neapolis") TutorialScript::r->lightStart();
    ConstructionScript::r->bldInfoOnOff(false);
    // A resumed city is seen where it stands; a new one from its start position.
    if (resumed)
        CameraScript::r->lookAtCity(withoutSandboxSuffix(city));
    else
        CameraScript::r->setStartCam(withoutSandboxSuffix(city));
    setComplInds();
    checkgoals();
    checkHeroChallange();
    ConstructionScript::r->openCat(0);
}

void GlobalScript::resetGame() {
    auto* cs = ConstructionScript::r;
    auto* ws = WorldScript::r;
    // A preview left over from the city being left would be confirmed into the next one.
    if (cs->constructing) cs->cancelBld();

    TimeScript::r->loadTime(0);

    ws->waitingInterractions.clear();
    ws->conflictData = ConflictData();
    ws->lastAiAttack = -1;

    InventoryScript::r->items = Items();

    if (cs->cityModel) {
        eng::Engine::r->scene.destroy(cs->cityModel);
        cs->cityModel = 0;
    }
    setCampaignCompleteMark(false);

    currentCampaign = Campaign();
    noEpisode_ = Episode();
    freeMode = false;
    epDone = false;
    // The world keeps pointing at the campaign's (now empty) city array.
    ws->cities = &currentCampaign.cities;

    cs->resetValuesForNewCity();
    cs->openCat(0);
}

bool GlobalScript::readForMenu(const std::string& fileName, SaveData& d) {
    if (readSaveFile(fileName, true, d)) return true;
    UIScript::r->infoBox("This game could not be loaded!");
    return false;
}

bool GlobalScript::loadOrStartTutorial(const std::string& fileName) {
    if (load(fileName, true)) return true;
    // A save that has gone (or cannot be read) leaves only the tutorial campaign to start.
    eng::log("could not load '" + fileName + "'; the tutorial campaign starts afresh");
    selectedCamp = "Neapolis campaign";
    startCamp();
    return false;
}

void GlobalScript::fpsCalc(float frameSeconds) {
    frameCount += 1;
    dt += frameSeconds;
    if (dt <= 1.0f / updateRate) return;
    fps = static_cast<float>(eng::roundHalfEven(static_cast<double>(frameCount) / dt * 10.0)) / 10.0f;
    eng::Engine::r->ui.panel("fpsDisplay").label("fps").text = eng::Json(fps).dump();
    frameCount = 0;
    dt -= 1.0f / updateRate;
    calcsDone += 1;
    if (calcsDone >= 10) {
        autoQual();
        checkFps = false;
        calcsDone = 0;
    }
}

void GlobalScript::autoQual() {
    int& level = eng::Engine::r->screen.qualityLevel;
    // Levels 1 (low), 2 (medium) and 5 (high), one step at a time.
    if (level == 1 && fps > 26)
        level = 2;
    else if (level == 2 && fps > 26)
        level = 5;
    else if (level == 2 && fps < 19)
        level = 1;
    else if (level == 5 && fps < 19)
        level = 2;
    eng::Engine::r->ui.panel("fpsDisplay").label("quality").text = std::to_string(level);
    dt = 0;
    fps = 0;
    frameCount = 0;
}

#ifdef OIKIST_DEV
namespace {
const char* const doneCities[] = {"Neapolis",   "Athens", "Histiaia", "Sparta", "Corinth",
                                  "Anaktorion", "Naxos",  "Miletos",  "Abydos"};
}
void GlobalScript::unlockAllSandboxes() {
    for (const char* c : doneCities) eng::Engine::r->prefs.setInt(std::string(c) + " done", 1);
}
void GlobalScript::lockAllSandboxes() {
    for (const char* c : doneCities) eng::Engine::r->prefs.deleteKey(std::string(c) + " done");
}
#endif

eng::Json GlobalScript::dumpFields() const {
    eng::Json j = eng::Json::object();
    j.set("currentCampaign", saves::toJson(currentCampaign));
    j.set("currentEpisode", saves::toJson(currentEpisode()));
    j.set("freeMode", freeMode);
    j.set("selectedCamp", selectedCamp);
    j.set("selectedSandboxCity", selectedSandboxCity);
    j.set("isRestart", isRestart);
    j.set("fromTut", fromTut);
    j.set("checkFps", checkFps);
    j.set("calcsDone", calcsDone);
    j.set("frameCount", frameCount);
    j.set("dt", dt);
    j.set("fps", fps);
    j.set("updateRate", updateRate);
    j.set("epDone", epDone);
    return j;
}

void GlobalScript::registerConsole(eng::Registry& reg) {
    auto none = [](auto fn) {
        return [fn](eng::Args& a) {
            fn(a);
            return eng::Json();
        };
    };
    // Campaign menu.
    reg.bind("GlobalScript.openCampSelection", &GlobalScript::openCampSelection);
    reg.bind("GlobalScript.returnFromCampSelection", &GlobalScript::returnFromCampSelection);
    reg.bind("GlobalScript.selectCamp", &GlobalScript::selectCamp);
    reg.bind("GlobalScript.pressCampStart", &GlobalScript::pressCampStart);
    reg.bind("GlobalScript.startCamp", &GlobalScript::startCamp);
    reg.bind("GlobalScript.continueCamp", &GlobalScript::continueCamp);
    // Sandbox menu.
    reg.bind("GlobalScript.openSandboxMenu", &GlobalScript::openSandboxMenu);
    reg.bind("GlobalScript.selectSandboxCity", &GlobalScript::selectSandboxCity);
    reg.op("GlobalScript.startSandboxCity", none([this](eng::Args& a) { startSandboxCity(a.b(0, true)); }));
    reg.bind("GlobalScript.continueSandboxCity", &GlobalScript::continueSandboxCity);
    reg.bind("GlobalScript.setFreeModeSwitch", &GlobalScript::setFreeModeSwitch);
    // In the city.
    reg.op("GlobalScript.openEpisodePanel",
           none([this](eng::Args& a) { openEpisodePanel(a.s(0, "player")); }));
    reg.bind("GlobalScript.closeEpisodePanel", &GlobalScript::closeEpisodePanel);
    reg.bind("GlobalScript.openRestartConfirm", &GlobalScript::openRestartConfirm);
    reg.op("GlobalScript.resetEpisode", none([this](eng::Args& a) { resetEpisode(a.b(0, false)); }));
    reg.op("GlobalScript.gameOver",
           none([this](eng::Args& a) { gameOver(static_cast<int32_t>(a.i(0, 0))); }));
    reg.bind("GlobalScript.closeGameOverPanel", &GlobalScript::closeGameOverPanel);
    reg.bind("GlobalScript.openScreenShotUI", &GlobalScript::openScreenShotUI);
    reg.bind("GlobalScript.openMainMenu", &GlobalScript::openMainMenu);
    reg.bind("GlobalScript.resetGame", &GlobalScript::resetGame);
    // Campaigns.
    reg.op("GlobalScript.readCampaign",
           none([this](eng::Args& a) { readCampaign(a.s(0), static_cast<int32_t>(a.i(1, 0))); }));
    reg.op("GlobalScript.applyEpisode", none([this](eng::Args& a) { applyEpisode(a.b(0, false)); }));
    reg.bind("GlobalScript.nextEpisode", &GlobalScript::nextEpisode);
    reg.bind("GlobalScript.checkgoals", &GlobalScript::checkgoals);
    reg.bind("GlobalScript.monthlyEvents", &GlobalScript::monthlyEvents);
    reg.bind("GlobalScript.midMonthlyEvents", &GlobalScript::midMonthlyEvents);
    reg.bind("GlobalScript.checkEpisodeModifiers", &GlobalScript::checkEpisodeModifiers);
    // The episode's own modifier number k, as its month end would apply it.
    reg.op("GlobalScript.applyEpisodeModifier", [this](eng::Args& a) {
        auto& mods = currentEpisode().modifiers;
        auto k = a.i(0, 0, static_cast<int64_t>(mods.size()) - 1, "modifier number");
        applyEpisodeModifier(mods[static_cast<size_t>(k)]);
        return eng::Json();
    });
    reg.bind("GlobalScript.checkChallenges", &GlobalScript::checkChallenges);
    reg.bind("GlobalScript.checkHeroChallange", &GlobalScript::checkHeroChallange);
    reg.bind("GlobalScript.openChallenges", &GlobalScript::openChallenges);
    reg.bind("GlobalScript.openChallenge", &GlobalScript::openChallenge);
    reg.bind("GlobalScript.closeChallenges", &GlobalScript::closeChallenges);
    reg.bind("GlobalScript.setComplInds", &GlobalScript::setComplInds);
    reg.op("GlobalScript.nrOfActiveBlds",
           [this](eng::Args& a) { return eng::Json(nrOfActiveBlds(static_cast<int32_t>(a.i(0)))); });
    // Frame rate.
    reg.op("GlobalScript.fpsCalc", none([this](eng::Args& a) { fpsCalc(static_cast<float>(a.f(0))); }));
    reg.bind("GlobalScript.autoQual", &GlobalScript::autoQual);
    // Save games.
    registerSaveConsole(reg);
#ifdef OIKIST_DEV
    reg.bind("GlobalScript.unlockAllSandboxes", &GlobalScript::unlockAllSandboxes);
    reg.bind("GlobalScript.lockAllSandboxes", &GlobalScript::lockAllSandboxes);
#endif
    reg.dump("GlobalScript", [this] { return dumpFields(); });
}
