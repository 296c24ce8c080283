#pragma once
// The manager of what is played: start-up, the menus, campaigns and their episodes, goals,
// modifiers and challenges, and the save games of the running city.
//
// One class spanning three topics; its functions live in topic files:
//   gameflow/GlobalScript.cpp, gameflow/Flow*.cpp  start-up, menus, episode panel, frame rate
//   campaigns/Episodes.cpp, campaigns/Goals.cpp      episodes, modifiers, goals, challenges
//   gameflow/Save*.cpp                              save games and stored preferences
#include <cstdint>
#include <map>
#include <string>

#include "campaigns/Campaign.h"
#include "engine/Registry.h"
#include "gameflow/SaveData.h"  // Save games

class GlobalScript {
  public:
    static GlobalScript* r;

    GlobalScript();
    ~GlobalScript();
    GlobalScript(const GlobalScript&) = delete;
    GlobalScript& operator=(const GlobalScript&) = delete;

    // Scene start: the start-up sequence (last save, or the tutorial campaign).
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    // ---- Game flow: fields ----
    Campaign currentCampaign;
    bool freeMode = false;  // sandbox played in free mode; saved
    std::string selectedCamp;
    std::string selectedSandboxCity;
    bool isRestart = false;  // the selection already has a save: its start button restarts
    bool fromTut = false;    // the campaign menu was entered from the end of the tutorial
    bool checkFps = false;   // a frame-rate measurement is running (the clock sets it too)
    int32_t calcsDone = 0;
    int32_t frameCount = 0;
    float dt = 0;
    float fps = 0;
    float updateRate = 1;

    // ---- Campaigns: fields ----
    bool epDone = false;  // all goals of the episode are reached and announced

    // The episode being played: the campaign's own record, never a copy, so whatever changes in
    // it (postponed modifiers, start month, attackability) is saved with the campaign. With no
    // episode (after a reset) it is a blank record that belongs to no campaign.
    Episode& currentEpisode();
    const Episode& currentEpisode() const;
    // The campaign's colour as an opaque RGBA tint (white when the colour is not three bytes).
    uint32_t campaignTint() const;

    // ---- Game flow: start-up and per frame ----
    void fpsCalc(float frameSeconds);
    void autoQual();

    // ---- Game flow: campaign menu ----
    void openCampSelection();
    void returnFromCampSelection();
    void selectCamp(const std::string& camp);
    void pressCampStart();  // the campaign page's start button
    void startCamp();       // also the confirmation of a restart
    void continueCamp();

    // ---- Game flow: sandbox menu ----
    void openSandboxMenu();
    void selectSandboxCity(const std::string& city);
    void startSandboxCity(bool initial);  // the start button passes true, the confirmation false
    void continueSandboxCity();
    void setFreeModeSwitch(bool on);  // the sandbox page's free-mode switch

    // ---- Game flow: in the city ----
    void openEpisodePanel(const std::string& type);  // "start" or "player"
    void closeEpisodePanel();
    void openRestartConfirm();  // the episode panel's restart button asks first
    void resetEpisode(bool gameOver);
    void gameOver(int32_t type);
    void closeGameOverPanel();
    void openScreenShotUI();
    void openMainMenu();  // the in-game menu button

    // ---- Game flow: shared reset ----
    void resetGame();

    // ---- Campaigns ----
    void readCampaign(const std::string& campName, int32_t eNr);
    void applyEpisode(bool fromLoad);
    void nextEpisode();
    void checkgoals();
    void monthlyEvents();
    void midMonthlyEvents();
    void checkEpisodeModifiers();
    void applyEpisodeModifier(EpisodeModifier& em);
    void checkChallenges();
    void checkHeroChallange();
    void openChallenges();
    void openChallenge(const std::string& chal);
    void closeChallenges();
    void setComplInds();
    int32_t nrOfActiveBlds(int32_t type) const;

#ifdef OIKIST_DEV
    // ---- Developer commands ----
    void unlockAllSandboxes();
    void lockAllSandboxes();
#endif

    // Save games (gameflow/Save*.cpp, record in gameflow/SaveData.h)
    // Writes the running city to "<cityName>_<version>.sav" (0 running, 1 episode start) and
    // points the preferences at it. False when nothing was written; the previous file stays.
    // Saves and waits until the file is on disk: true when it is.
    bool save(int32_t version);
    // Saves in the background (the calendar's and the player's actions' saves): the game
    // thread encodes, the writer thread writes. The ticket of the write, 0 when refused.
    uint64_t queueSave(int32_t version);
    // Waits for every save on its way and tells the player how they went.
    void settleSaves();
    // Tells the player about the saves written so far; the result of `ticket` among them.
    bool deliverSaves(uint64_t ticket);
    // Restores the managers from a save (or its backup). False, with nothing changed, when the
    // file is missing, not a save of a known city, or unreadable: the caller decides what next.
    bool load(const std::string& fileName, bool startup, bool returnCity = false);
    // The first half of load: reads and checks the file (or its backup) without touching the
    // running game, so a menu can refuse a save that cannot be loaded and stay where it is.
    bool readSaveFile(const std::string& fileName, bool startup, SaveData& d);
    void removeSaveFile(const std::string& city, int32_t version);
    // Full path of a city's save in the data folder.
    std::string saveFilePath(const std::string& city, int32_t version) const;
    // The save a preference names, looked up in the data folder; "" unless it names
    // "<known city>_<0|1>.sav".
    std::string savePathFromPref(const std::string& key) const;
    static bool isCatalogueCity(const std::string& city);
    static bool isCatalogueCampaign(const std::string& camp);
    // The running city as a save record; without `lists`, the building lists, fires and the
    // campaign stay empty (a caller lends them).
    SaveData makeSaveData(bool lists = true) const;
    void encodeCurrent(std::string& out);
    void applySaveData(SaveData d, bool startup, bool returnCity);
    // The city's bare terrain with no buildings, messages or walkers: what a city loaded into a
    // running game is built up on.
    void openEmptyCity(const std::string& cityName);
    void registerSaveConsole(eng::Registry& reg);
    bool saveFailureShown = false;  // a failed write is told once until a save succeeds
    // Tells the player, once until a save succeeds again, that saving failed and why.
    void tellSaveFailed(const std::string& why);
    // The saves of known cities in the data folder (also those left only as a backup or an
    // unfinished write), the most recently written first.
    std::vector<std::string> savesNewestFirst() const;
    // Start-up without a usable "recentSave": loads the newest save that reads, telling the
    // player. Every save tried on the way that cannot be read is set aside as damaged, so the
    // tutorial that starts when none reads writes over nothing unread.
    bool resumeNewestSave(const std::string& tried);
    // A damaged preference file was set aside at start: the player hears of it.
    void tellIfSettingsReset();
#ifdef OIKIST_DEV
    void removeSaveCampFiles();
    void changeRecentSave();
    void deleteAllProgressFiles();
#endif
    // ---- end of Save games ----

  private:
    Episode noEpisode_;     // stands in for currentEpisode while no campaign is loaded
    bool loading_ = false;  // inside applyEpisode(true): no progress announcement
    int frameCb_ = 0;
    struct QueuedSave {
        std::string rel, city;
        int32_t version = 0;
        std::string campName;
    };
    std::map<uint64_t, QueuedSave> queuedSaves_;  // by the writer's ticket
    void tellSaveResult(const QueuedSave& q, bool ok,
                        const std::string& why);  // the per-frame step (frame-rate measurement)
    void buildMenus();
    void showInGameUI(bool on);
    void hideMenu();
    void showMenuRoot();
    void setGoalTexts(const std::string& footer, const std::string& goals, const std::string& states);
    void setCampaignCompleteMark(bool on);
    void markCitiesDone();
    // Resumes a saved game; when that fails the tutorial campaign starts afresh (false).
    bool loadOrStartTutorial(const std::string& fileName);
    // For the menus: a save that cannot be loaded is refused with an info box and the menu
    // stays; otherwise the read save replaces the running game. False when refused.
    bool readForMenu(const std::string& fileName, SaveData& d);
    eng::Json dumpFields() const;
};
