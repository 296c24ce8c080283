/*
 * Declares the object through which other code plays sounds and music. Callers ask for a cue by
 * method, while the clip names, volumes and track data stay in public fields that the console can
 * dump. Cue methods hand nothing back, so a caller cannot tell whether a sound was heard. Music is
 * different: it spans many frames, so it is described by routines that the scheduler knows by
 * name, by a fade stepped at the fixed rate and by the state fields that both share. The start
 * method has to run before the volumes and stored switches mean anything.
 */
#pragma once
// Every sound of the game: cues by name on the effects channel, the playlist and the battle
// music on the music channel, and the two switches the player can turn off.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Registry.h"
#include "engine/Scheduler.h"

// A forward declaration is enough here, because the header mentions the building only through a
// shared pointer reference.
class LocalBuilding;

// A music track: its clip and its length in seconds.
struct MusicTrack {
    std::string clip;
    // A default value still leaves the struct an aggregate, which is what lets musicTracks below
    // be filled with plain pairs of clip and length.
    double length = 0;
};

class SoundScript {
  public:
    // May be null, so test it before use; the playSound helper in UIScript.cpp does this and
    // silently skips the cue when there is no object.
    static SoundScript* r;

    SoundScript();
    ~SoundScript();
    // Callers go through r, which can name one instance. A copy would hold its own volumes and
    // track state that those callers would not see.
    SoundScript(const SoundScript&) = delete;
    SoundScript& operator=(const SoundScript&) = delete;

    // Scene start: records the "on" volumes, applies stored switches, starts the playlist.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    // ---- State ----
    float musicStandVol = 1;
    float uiStandVol = 1;
    // Both switch texts begin as ON. Stored switches are applied by start(), so before that call
    // the texts show this default and not the player's choice.
    std::string musicSettingText = "Music   ON";
    std::string uiSettingText = "Sound effects   ON";
    float oldMusicVol = 1;
    // One number holds the direction, so the two fades exclude each other: writing 2 while 1 is
    // running replaces the fade into battle.
    int32_t battleFade = 0;  // 0 none, 1 into battle music, 2 back to the playlist
    int32_t currentTrack = 0;
    float waitingTime = 0;
    // Lengths are written by hand beside the names, so exchanging a clip means changing its number
    // too. Together they make 150 + 165 + 140 + 170 = 625 seconds, or 10 minutes 25 seconds for
    // one pass without pauses.
    std::vector<MusicTrack> musicTracks{
        {"musicTrack1", 150}, {"musicTrack2", 165}, {"musicTrack3", 140}, {"musicTrack4", 170}};
    int32_t deathSoundNr = 0;

    // Clips (scene content): a name per cue the front end synthesises.
    std::string buttonPressClip = "buttonPressClip";
    // Each default repeats the member's name, but the string is the value that gets passed on.
    // Changing it requires a sound of that name in the front end.
    std::string closePanelClip = "closePanelClip";
    std::string infoBoxClip = "infoBoxClip";
    std::string helpBoxClip = "helpBoxClip";
    std::string messageClip = "messageClip";
    std::string bldPlacementClip = "bldPlacementClip";
    std::string bldConstructClip = "bldConstructClip";
    std::string bldCollapseClip = "bldCollapseClip";
    std::string addProdClip = "addProdClip";
    std::string coinsClip = "coinsClip";
    std::string templeClip = "templeClip";
    std::string bellsClip = "bellsClip";
    std::string palacePanelClip = "palacePanelClip";
    std::string palaceUpgradeClip = "palaceUpgradeClip";
    std::string festivalClip = "festivalClip";
    std::string extraTaxClip = "extraTaxClip";
    std::string collectClip = "collectClip";
    std::string bldDemolishClip = "bldDemolishClip";
    std::string clearRubbleClip = "clearRubbleClip";
    std::string earthQuakeClip = "earthQuakeClip";
    std::string fireClip = "fireClip";
    std::string birdsClip = "birdsClip";
    std::string fisheryClip = "fisheryClip";
    std::string campaignStartClip = "campaignStartClip";
    std::string episodeStartClip = "episodeStartClip";
    std::string paperClip = "paperClip";
    std::string epComplClip = "epComplClip";
    std::string gameOverClip = "gameOverClip";
    std::string nextTutClip = "nextTutClip";
    std::string dispatchClip = "dispatchClip";
    std::string battleStartClip = "battleStartClip";
    std::string battleWinClip = "battleWinClip";
    std::string battleLooseClip = "battleLooseClip";
    std::string battleInterSuccessClip = "battleInterSuccessClip";
    std::string battleInterfailClip = "battleInterfailClip";
    std::string arrowClip = "arrowClip";
    // Six clips stand behind the single cue playDeathSound, which takes no argument, so a caller
    // cannot choose which is heard.
    std::string deathClipA = "deathClipA";
    std::string deathClipB = "deathClipB";
    std::string deathClipC = "deathClipC";
    std::string deathClipD = "deathClipD";
    std::string deathClipE = "deathClipE";
    std::string deathClipF = "deathClipF";
    std::string battleMusicClip = "battleMusicClip";
    // The battle clip is not an entry of musicTracks, so its length stands here beside its name
    // and the two must change together.
    double battleMusicLength = 120;
    // Building selection clips.
    std::string bldUnderConstrClip = "bldUnderConstrClip";
    std::string doorOpenClip = "doorOpenClip";
    std::string marketClip = "marketClip";
    std::string writingClip = "writingClip";
    std::string farmClip = "farmClip";
    std::string bldSelectionClip = "bldSelectionClip";
    std::string sawingClip = "sawingClip";
    std::string hittingMetalClip = "hittingMetalClip";
    std::string smelterClip = "smelterClip";
    std::string herderClip = "herderClip";
    std::string sculptingClip = "sculptingClip";
    std::string weaponSmithClip = "weaponSmithClip";
    std::string tradeStationClip = "tradeStationClip";
    std::string inspectorClip = "inspectorClip";
    std::string theatreClip = "theatreClip";
    std::string swordClip = "swordClip";
    std::string towerClip = "towerClip";
    std::string chatterClip = "chatterClip";
    std::string waterClip = "waterClip";
    std::string mintClip = "mintClip";

    // Routine names, for the scheduler.
    static constexpr const char* playlistName = "SoundScript.playlist";
    // The scheduler can stop routines by name, as hideAfter in UIScript.cpp does, so this must
    // differ from the playlist's name or stopping one would stop both.
    static constexpr const char* battleMusicName = "SoundScript.battleMusic";
    // The settings panel with the two switches.
    static constexpr const char* settingsPanel = "settings";

    // ---- Cues ----
    void playButtonPress();
    // Cues without parameters share one member pointer type, which lets UIScript pass them to its
    // playSound helper. Adding a parameter to one would break such calls.
    void playClosePanel();
    void playCancel();
    void playCitySelection();
    void playInfoBox();
    void playHelpBox();
    void playMessage();
    void playBldPlacement();
    void playBldConstr();
    void playBldCollapse();
    void playBldProd();
    void playBuySell();
    void playHireAdvisor();
    void playChooseGod();
    void playTemplePanel();
    void playPalacePanel();
    void playPalaceUpgrade();
    void playFestival();
    void playExtraTax();
    void playCollectTax();
    void playCollectResource();
    void playDemolish();
    void playClearRubble();
    void playEarthQuake();
    void playFire();
    void playBirds();
    void playOcean();
    void playStartCampaign();
    void playStartEpisode();
    void playEpisodePanel();
    void playEpisodeComplete();
    void playGameOver();
    void playNextTut();
    void playDispatch();
    void playBeginBattle();
    void playBattleWin();
    void playBattleLoose();
    void playBattleInterSuccess();
    void playBattleInterfail();
    void playArrow();
    void playDeathSound();
    void playBattleMusic();
    void playBldSelection(const std::shared_ptr<LocalBuilding>& lb);
    // The clip playBldSelection picks for a building kind (construction aside).
    std::string selectionClipOf(int32_t type) const;

    // ---- Music ----
    void beginBattle();
    void endBattle();
    void turnOnOffMusic();
    void turnOnOffUi();
    void startMusic();
    // One fixed step of the fades.
    void fadeStep();

  private:
    int fixedCb_ = 0;
    int playlistId_ = 0;
    int battleMusicId_ = 0;
    void playUi(const std::string& clip);
    void stopUi();
    // A member routine goes on using this object after each wait, so it must not outlive the
    // SoundScript that started it.
    eng::Routine playlist();
    eng::Routine battleMusic();
    eng::Json dumpFields() const;
};
