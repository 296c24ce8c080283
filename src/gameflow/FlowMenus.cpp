// The main menu: its campaign page and sandbox page, their confirmations, and starting or
// continuing what the player picked.
#include <array>

#include "battle/BattleScript.h"
#include "campaigns/CampaignMaker.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"

namespace {

// The key does three jobs: it names the campaign to CampaignMaker, it is the preference holding
// the path of that campaign's save, and it is what selectCamp receives. The title doubles as the
// picture's file name. The marker numbers skip 2, 5 and 8, which belong to the cities that only
// the sandbox page offers.
struct CampEntry {
    const char* key;
    const char* title;
    const char* text;
    const char* length;
    int marker;
};

// Campaign page, in button order.
constexpr std::array<CampEntry, 6> campEntries = {{
    {"Neapolis campaign", "Neapolis", txt::menuNeapolisBlurb, txt::menuEpisodes1, 0},
    {"Athens campaign", "Athens", txt::menuAthensBlurb, txt::menuEpisodes6, 1},
    {"Sparta campaign", "Sparta", txt::menuSpartaBlurb, txt::menuEpisodes4, 3},
    {"Corinth campaign", "Corinth", txt::menuCorinthBlurb, txt::menuEpisodes5, 4},
    {"Naxos campaign", "Naxos", txt::menuNaxosBlurb, txt::menuEpisodes3, 6},
    {"Miletos campaign", "Miletos", txt::menuMiletosBlurb, txt::menuEpisodes6, 7},
}};

// The city name is label and picture name at once, and with " sandbox" appended it becomes both
// the campaign key and the save preference. Two cities may share one unlocking preference: "Athens
// done" opens Athens and Histiaia.
struct SandboxEntry {
    const char* city;
    const char* unlockedBy;
};

// Sandbox page, in menu order; the position is also the city's map marker.
constexpr std::array<SandboxEntry, 9> sandboxEntries = {{
    {"Neapolis", "Neapolis done"},
    {"Athens", "Athens done"},
    {"Histiaia", "Athens done"},
    {"Sparta", "Sparta done"},
    {"Corinth", "Corinth done"},
    {"Anaktorion", "Corinth done"},
    {"Naxos", "Naxos done"},
    {"Miletos", "Miletos done"},
    {"Abydos", "Miletos done"},
}};

// Must match the size of sandboxEntries, whose positions are marker numbers. A tenth city would
// get number 9, which showMarker's loop from 0 to 8 never reaches.
constexpr int nrOfMarkers = 9;

eng::UiModel& ui() { return eng::Engine::r->ui; }
eng::Prefs& prefs() { return eng::Engine::r->prefs; }

// Whether the preference `key` names a save file that is still there.
bool saveExists(const std::string& key) {
    // An empty path counts as no save and is not looked up on the disk.
    std::string path = prefs().getString(key);
    return !path.empty() && eng::Engine::r->files.exists(path);
}

// Visits all the markers, so the previous choice goes dark without being remembered. With -1 no
// index matches and the map is left without a marker.
void showMarker(eng::UiPanel& page, int marker) {
    for (int i = 0; i < nrOfMarkers; ++i) page.image("marker" + std::to_string(i)).visible = i == marker;
}

// The result points into the static table, so it stays valid and must not be freed. It is null for
// an unknown key, which can arrive because selectCamp is also reachable from the console.
const CampEntry* campEntry(const std::string& key) {
    for (const auto& e : campEntries)
        if (key == e.key) return &e;
    return nullptr;
}

// selectSandboxCity works out the marker number from the returned address, so this has to point
// into sandboxEntries itself and not at a copy.
const SandboxEntry* sandboxEntry(const std::string& city) {
    for (const auto& e : sandboxEntries)
        if (city == e.city) return &e;
    return nullptr;
}

// Builds the campaign into a throwaway object and keeps only whether that succeeded. The start
// methods can thus ask before resetGame has emptied the running city.
bool knownCampaign(const std::string& key) {
    Campaign probe;
    return CampaignMaker::r->build(key, probe);
}

}  // namespace

// Called once from start(), before a page can be opened. It sets labels and callbacks only; what
// depends on saves or unlocked cities is worked out each time a page opens or an entry is picked.
// The callbacks hold `this`, so they must not run after this object is gone.
void GlobalScript::buildMenus() {
    auto& m = ui();
    auto& mainPage = m.panel("mainPage");
    mainPage.button("campaigns") = {txt::menuCampaigns, true, true, [this] { openCampSelection(); }};
    mainPage.button("sandbox") = {txt::menuSandbox, true, true, [this] { openSandboxMenu(); }};
    mainPage.button("challenges") = {txt::menuChallenges, true, true, [this] { openChallenges(); }};
    mainPage.button("back") = {txt::wordBack, true, true, [this] {
                                   hideMenu();
                                   SoundScript::r->playCancel();
                               }};

    auto& camp = m.panel("campPage");
    for (size_t i = 0; i < campEntries.size(); ++i) {
        // Each callback captures its own copy of the string, because it runs long after this loop
        // has ended.
        std::string key = campEntries[i].key;
        camp.button("camp" + std::to_string(i)) = {campEntries[i].title, true, true,
                                                   [this, key] { selectCamp(key); }};
        camp.image("complInd" + std::to_string(i)).visible = false;
    }
    // Start goes through pressCampStart, which may ask first; the confirmation's button calls
    // startCamp directly, or the question would come up again.
    camp.button("start") = {txt::menuStart, true, false, [this] { pressCampStart(); }};
    camp.button("continue") = {txt::wordContinue, true, false, [this] { continueCamp(); }};
    camp.button("back") = {txt::wordBack, true, true, [this] { returnFromCampSelection(); }};
    auto& campConfirm = m.panel("campConfirm");
    campConfirm.label("text").text = txt::flowRestartCampaignFrom;
    campConfirm.button("confirm") = {txt::menuRestart, true, true, [this] { startCamp(); }};
    campConfirm.button("cancel") = {txt::wordCancel, true, true, [] {
                                        ui().hide("campConfirm");
                                        SoundScript::r->playClosePanel();
                                    }};

    auto& sandbox = m.panel("sandboxPage");
    for (size_t i = 0; i < sandboxEntries.size(); ++i) {
        std::string city = sandboxEntries[i].city;
        sandbox.button("city" + std::to_string(i)) = {city, true, false,
                                                      [this, city] { selectSandboxCity(city); }};
    }
    sandbox.label("note").text = txt::flowCompleteCampaignUnlock;
    sandbox.toggle("freeMode").onChange = [](bool) {};
    sandbox.label("freeModeText").text = txt::flowFreeMode;
    // True marks a first press, which may still lead to the confirmation; the confirmation's own
    // button passes false and so gets past that test.
    sandbox.button("start") = {txt::menuStart, true, false, [this] { startSandboxCity(true); }};
    sandbox.button("continue") = {txt::wordContinue, true, false, [this] { continueSandboxCity(); }};
    sandbox.button("back") = {txt::wordBack, true, true, [] {
                                  ui().hide("sandboxPage");
                                  ui().show("mainPage");
                                  SoundScript::r->playCancel();
                              }};
    auto& sandboxConfirm = m.panel("sandboxConfirm");
    sandboxConfirm.label("text").text = txt::flowRestartThisSandbox;
    sandboxConfirm.button("confirm") = {txt::menuRestart, true, true, [this] { startSandboxCity(false); }};
    sandboxConfirm.button("cancel") = {txt::wordCancel, true, true, [] {
                                           ui().hide("sandboxConfirm");
                                           SoundScript::r->playClosePanel();
                                       }};

    auto& inGame = m.panel("inGameUI");
    inGame.button("episode") = {txt::menuEpisode, true, true, [this] { openEpisodePanel("player"); }};
    inGame.button("menu") = {txt::menuMenu, true, true, [this] { openMainMenu(); }};
    inGame.button("screenshot") = {txt::menuScreenshot, true, true, [this] { openScreenShotUI(); }};

    auto& ep = m.panel("episodePanel");
    ep.button("restart") = {txt::menuRestartEpisodeButton, true, false, [this] { openRestartConfirm(); }};
    ep.button("close") = {txt::wordClose, true, false, [this] { closeEpisodePanel(); }};
    ep.button("next") = {txt::menuNextEpisode, true, false, [this] { nextEpisode(); }};
    auto& restart = m.panel("restartConfirm");
    restart.label("text").text = txt::flowStartThisEpisode;
    restart.button("confirm") = {txt::menuRestart, true, true, [this] { resetEpisode(false); }};
    restart.button("cancel") = {txt::wordCancel, true, true, [] {
                                    ui().hide("restartConfirm");
                                    SoundScript::r->playClosePanel();
                                }};

    m.panel("gameOverPanel").button("close") = {txt::wordClose, true, true, [this] { closeGameOverPanel(); }};

    auto& chal = m.panel("challengePanel");
    const char* chalKeys[] = {"Hero",   "Midas",        "Autocrat", "Megalopolis",
                              "Devout", "Fancy living", "Hegemon",  "Beloved"};
    for (int i = 0; i < 8; ++i) {
        std::string key = chalKeys[i];
        chal.button("chal" + std::to_string(i)) = {key, true, true, [this, key] { openChallenge(key); }};
    }
    chal.button("close") = {txt::wordClose, true, true, [this] { closeChallenges(); }};
}

// The in-game interface: the corner controls and the top bar, with the in-game buttons.
void GlobalScript::showInGameUI(bool on) {
    for (const char* p : {"inGameUI", "cornerButtons", InventoryScript::topBarPanel}) ui().show(p, on);
}

// The menu covers the city: its in-game interface steps back while the menu is up.
void GlobalScript::showMenuRoot() {
    ui().show("mainMenu");
    showInGameUI(false);
}

void GlobalScript::hideMenu() {
    // The subpages and confirmations are hidden one by one as well as the root, so that none of
    // them is still up when the menu is opened again.
    ui().hide("campPage");
    ui().hide("sandboxPage");
    ui().hide("campConfirm");
    ui().hide("sandboxConfirm");
    // The main page is the one selected for next time; it is not on the screen meanwhile.
    ui().hide("mainPage");
    ui().hide("mainMenu");
    // A battle keeps the city's interface hidden until it ends.
    if (!BattleScript::r || !BattleScript::r->inBattle) showInGameUI(true);
}

void GlobalScript::openMainMenu() {
    showMenuRoot();
    ui().show("mainPage");
    ui().hide("campPage");
    ui().hide("sandboxPage");
    SoundScript::r->playButtonPress();
}

// Puts the page into its nothing-picked state. selectedCamp keeps its old value, so Start and
// Continue have to stay hidden until selectCamp has set a new one.
void GlobalScript::openCampSelection() {
    auto& page = ui().panel("campPage");
    page.label("info").text = txt::fmt<txt::flowSelectCampaign>(StandardColors::r->lightGreyTxt);
    page.image("picture").visible = false;
    page.label("text").text = "";
    page.label("length").text = "";
    showMarker(page, -1);
    setComplInds();
    showMenuRoot();
    ui().show("campPage");
    ui().hide("mainPage");
    page.button("start").visible = false;
    page.button("continue").visible = false;
    ui().hide("campConfirm");
    isRestart = false;
}

// An unknown key is logged and changes nothing: the earlier selection and the page stay as they
// were.
void GlobalScript::selectCamp(const std::string& camp) {
    const CampEntry* e = campEntry(camp);
    if (!e) {
        eng::log("selectCamp: no campaign called '" + camp + "'");
        return;
    }
    selectedCamp = camp;
    auto& page = ui().panel("campPage");
    page.button("start").visible = true;
    // A confirmation left open would restart whatever selectedCamp holds when it is pressed, which
    // is now a different campaign from the one it was opened for.
    ui().hide("campConfirm");
    SoundScript::r->playButtonPress();
    page.label("info").text = e->title;
    page.image("picture").sprite = std::string("campaign pictures/") + e->title;
    page.image("picture").visible = true;
    page.label("text").text = e->text;
    page.label("length").text = e->length;
    showMarker(page, e->marker);
    // This one flag decides three things: the label of Start, whether Continue is offered, and
    // whether pressCampStart asks before starting over.
    isRestart = saveExists(camp);
    page.button("start").label = isRestart ? txt::menuRestartCampaign : txt::menuStart;
    page.button("continue").visible = isRestart;
}

void GlobalScript::pressCampStart() {
    if (isRestart) {
        ui().show("campConfirm");
        SoundScript::r->playButtonPress();
        return;
    }
    startCamp();
}

void GlobalScript::returnFromCampSelection() {
    ui().hide("campPage");
    ui().show("mainPage");
    SoundScript::r->playCancel();
    // With fromTut set, Back closes the whole menu, including the main page shown just above, and
    // returns to the city. The flag is cleared afterwards so that the next Back leads to the main
    // page again.
    if (fromTut) hideMenu();
    fromTut = false;
}

// What every way into a city does once the city is there: the tutorial goes on only in its city.
static void tutorialForCity(const std::string& cityName, bool restartTutorial) {
    auto* tut = TutorialScript::r;
    if (cityName == "Neapolis") {
        // Only a fresh start resets the tutorial; a continued save passes false and keeps its
        // progress. The reset has to precede lightStart, which runs in both cases.
        if (restartTutorial) tut->resetTutorial();
        tut->lightStart();
    } else if (tut->tutorialActive) {
        tut->leaveTutorial();
    }
}

void GlobalScript::startCamp() {
    // Tested before resetGame, which throws away the current campaign and city: a wrong name must
    // leave the running game untouched.
    if (!knownCampaign(selectedCamp)) {
        eng::log("startCamp: no campaign called '" + selectedCamp + "'");
        return;
    }
    auto* ts = TimeScript::r;
    resetGame();
    fromTut = false;
    ts->updateTimeUI(true);
    ts->oldPlay = true;  // closing the start panel resumes play
    showInGameUI(true);
    hideMenu();
    readCampaign(selectedCamp, 0);
    openEpisodePanel("start");
    // resetGame replaced the stock with an empty one and readCampaign followed, so the displayed
    // values are refreshed only now.
    InventoryScript::r->updateAllValueUIs();
    ts->updateTimeUI(true);
    SoundScript::r->playStartCampaign();
    // Needs the campaign to be read already: between resetGame and readCampaign, currentEpisode()
    // is the empty stand-by episode, whose city name would not match Neapolis.
    tutorialForCity(currentEpisode().cityName, true);
    CameraScript::r->setStartCam(currentEpisode().cityName);
}

void GlobalScript::continueCamp() {
    auto* ts = TimeScript::r;
    SaveData d;
    // A trial read: if it fails, readForMenu tells the player and the running game goes on. The
    // contents of `d` are not used further, as loadOrStartTutorial reads the file itself.
    if (!readForMenu(prefs().getString(selectedCamp), d)) return;
    resetGame();
    fromTut = false;
    // No start panel waits to be closed here, so play is switched on directly and not through
    // oldPlay as in startCamp.
    ts->play = true;
    ts->forced = false;
    ts->updateTimeUI(true);
    showInGameUI(true);
    hideMenu();
    // On failure loadOrStartTutorial has already run startCamp for Neapolis. Going on would hide
    // the episode panel that it has just opened.
    if (!loadOrStartTutorial(prefs().getString(selectedCamp))) return;
    ui().hide("episodePanel");
    InventoryScript::r->updateAllValueUIs();
    tutorialForCity(currentEpisode().cityName, false);
    checkgoals();
    SoundScript::r->playStartCampaign();
    CameraScript::r->lookAtCity(currentEpisode().cityName);
}

void GlobalScript::openSandboxMenu() {
    auto& page = ui().panel("sandboxPage");
    showMenuRoot();
    ui().show("sandboxPage");
    ui().hide("mainPage");
    page.label("info").text = txt::fmt<txt::flowSelectCity>(StandardColors::r->lightGreyTxt);
    page.image("picture").visible = false;
    showMarker(page, -1);
    page.button("start").visible = false;
    page.button("continue").visible = false;
    ui().hide("sandboxConfirm");
    // Free mode is chosen anew at each opening of the page. Switching between cities afterwards
    // leaves the toggle as the player set it.
    page.toggle("freeMode").on = false;
    page.toggle("freeMode").visible = false;
    page.label("freeModeText").visible = false;
    bool any = false;
    for (size_t i = 0; i < sandboxEntries.size(); ++i) {
        // The mere presence of the preference unlocks a city; its value is not looked at.
        bool unlocked = prefs().hasKey(sandboxEntries[i].unlockedBy);
        page.button("city" + std::to_string(i)).visible = unlocked;
        any = any || unlocked;
    }
    page.label("note").visible = !any;
    isRestart = false;
}

void GlobalScript::selectSandboxCity(const std::string& city) {
    const SandboxEntry* e = sandboxEntry(city);
    if (!e) {
        eng::log("selectSandboxCity: no sandbox city called '" + city + "'");
        return;
    }
    selectedSandboxCity = city;
    auto& page = ui().panel("sandboxPage");
    page.label("info").text = city;
    ui().hide("sandboxConfirm");
    SoundScript::r->playButtonPress();
    page.image("picture").sprite = "campaign pictures/" + city;
    page.image("picture").visible = true;
    // The distance from the start of the table is the marker number: Corinth is the fifth entry,
    // so the result is 4 and "marker4" lights up.
    showMarker(page, static_cast<int>(e - sandboxEntries.data()));
    page.button("start").visible = true;
    page.button("continue").visible = true;
    page.toggle("freeMode").visible = true;
    page.label("freeModeText").visible = true;
    // Campaign and sandbox saves of a city are kept apart by their keys: "Athens campaign" and
    // "Athens sandbox" can both exist.
    isRestart = saveExists(city + " sandbox");
    page.button("start").label = isRestart ? txt::menuRestartSandbox : txt::menuStart;
    page.button("continue").visible = isRestart;
}

// startSandboxCity reads the toggle itself, so setting it here has the same effect on the next
// start as the player's own click.
void GlobalScript::setFreeModeSwitch(bool on) {
    auto& t = ui().panel("sandboxPage").toggle("freeMode");
    t.on = on;
    if (t.onChange) t.onChange(on);
}

void GlobalScript::startSandboxCity(bool initial) {
    if (initial && isRestart) {
        ui().show("sandboxConfirm");
        SoundScript::r->playButtonPress();
        return;
    }
    const std::string key = selectedSandboxCity + " sandbox";
    if (!knownCampaign(key)) {
        eng::log("startSandboxCity: no sandbox called '" + key + "'");
        return;
    }
    auto* ts = TimeScript::r;
    bool free = ui().panel("sandboxPage").toggle("freeMode").on;
    resetGame();
    // Has to come after resetGame, which sets freeMode to false, and comes before readCampaign so
    // that the mode already holds while the city is read in.
    freeMode = free;
    ts->updateTimeUI(true);
    ts->oldPlay = true;
    showInGameUI(true);
    hideMenu();
    readCampaign(key, 0);
    openEpisodePanel("start");
    InventoryScript::r->updateAllValueUIs();
    ts->updateTimeUI(true);
    SoundScript::r->playStartCampaign();
    // The sandbox leaves the tutorial in every city, Neapolis included, which is why
    // tutorialForCity is not used here.
    if (TutorialScript::r->tutorialActive) TutorialScript::r->leaveTutorial();
    CameraScript::r->setStartCam(selectedSandboxCity);
}

void GlobalScript::continueSandboxCity() {
    auto* ts = TimeScript::r;
    SaveData d;
    if (!readForMenu(prefs().getString(selectedSandboxCity + " sandbox"), d)) return;
    resetGame();
    ts->play = true;
    ts->forced = false;
    ts->updateTimeUI(true);
    showInGameUI(true);
    hideMenu();
    // The save was read before the reset and is applied from memory, so no second read can fail
    // once the old city is gone. `d` is moved from and must not be used after this.
    applySaveData(std::move(d), true, false);
    ui().hide("episodePanel");
    InventoryScript::r->updateAllValueUIs();
    if (TutorialScript::r->tutorialActive) TutorialScript::r->leaveTutorial();
    SoundScript::r->playStartCampaign();
    // The episode's city name may carry the sandbox suffix, while the camera is given the plain
    // name, as in startSandboxCity.
    CameraScript::r->lookAtCity(withoutSandboxSuffix(currentEpisode().cityName));
}
