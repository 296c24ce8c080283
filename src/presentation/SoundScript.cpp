/*
 * Plays the game's sound cues and background music through the engine's audio. The cue methods
 * pass a clip name to playUi, which plays it once over whatever music is running. Music comes from
 * two scheduler routines, the city playlist and the battle track, each started under its own name
 * so that it can be stopped by that name. beginBattle and endBattle only mark a fade; fadeStep
 * lowers the volume on fixed steps and swaps the routines once it reaches zero. The on/off
 * switches work by setting channel volumes, so start must record the normal volumes before it
 * applies the saved settings.
 */
#include "presentation/SoundScript.h"

#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "construction/LbArg.h"
#include "engine/Engine.h"

SoundScript* SoundScript::r = nullptr;

SoundScript::SoundScript() { r = this; }
// The fade callback and both music routines use this object's fields, so they are stopped before
// it goes. Nothing is left to stop when the engine has already been destroyed.
SoundScript::~SoundScript() {
    if (eng::Engine::r) {
        auto& s = eng::Engine::r->scheduler;
        if (fixedCb_) s.removeCallback(fixedCb_);
        s.stopAll(playlistName);
        s.stopAll(battleMusicName);
    }
    // Cleared only if no newer instance has taken the pointer over.
    if (r == this) r = nullptr;
}

namespace {
// Uses the engine pointer as it is, so the engine has to exist before a cue or music method is
// called.
eng::Audio& audio() { return eng::Engine::r->audio; }
}  // namespace

void SoundScript::start() {
    auto& a = audio();
    // The volumes the channels start with are what "on" means.
    musicStandVol = a.music.volume;
    // Read before the saved settings below can set the channel to 0. Read later, "on" would bring
    // back silence.
    uiStandVol = a.effectsVolume;
    auto& prefs = eng::Engine::r->prefs;
    auto& panel = eng::Engine::r->ui.panel(settingsPanel);
    // A missing setting counts as 0, so sound is on until the player turns it off.
    if (prefs.getInt("musicOff", 0) == 1) {
        a.music.volume = 0;
        musicSettingText = "Music   OFF";
    }
    if (prefs.getInt("uiOff", 0) == 1) {
        a.effectsVolume = 0;
        uiSettingText = "Sound effects   OFF";
    }
    // The label is set after the preference has been read, so the panel opens with the right text.
    panel.button("music").label = musicSettingText;
    panel.button("music").onClick = [this] { turnOnOffMusic(); };
    panel.button("ui").label = uiSettingText;
    panel.button("ui").onClick = [this] { turnOnOffUi(); };
    // Registered once even if start runs again. A second callback would make each fade twice as
    // fast.
    if (!fixedCb_) fixedCb_ = eng::Engine::r->scheduler.onFixedStep([this] { fadeStep(); });
    startMusic();
}

// ---- Cues ----

void SoundScript::playUi(const std::string& clip) {
    // An empty name means there is no sound for this event, and the call does nothing.
    // selectionClipOf relies on this for types without a clip.
    if (!clip.empty()) audio().playOneShot(clip);
}
void SoundScript::stopUi() { audio().stopEffects(); }

void SoundScript::playButtonPress() { playUi(buttonPressClip); }
void SoundScript::playClosePanel() { playUi(closePanelClip); }
void SoundScript::playCancel() { playUi(closePanelClip); }
void SoundScript::playCitySelection() { playUi(buttonPressClip); }
void SoundScript::playInfoBox() { playUi(infoBoxClip); }
void SoundScript::playHelpBox() { playUi(helpBoxClip); }
void SoundScript::playMessage() { playUi(messageClip); }
void SoundScript::playBldPlacement() { playUi(bldPlacementClip); }
void SoundScript::playBldConstr() {
    // Cuts off effects still playing, so that quick repeats don't pile up. Most other cues simply
    // play over them.
    stopUi();
    playUi(bldConstructClip);
}
void SoundScript::playBldCollapse() { playUi(bldCollapseClip); }
void SoundScript::playBldProd() { playUi(addProdClip); }
void SoundScript::playBuySell() {
    stopUi();
    playUi(coinsClip);
}
void SoundScript::playHireAdvisor() { playUi(coinsClip); }
void SoundScript::playChooseGod() { playUi(templeClip); }
void SoundScript::playTemplePanel() { playUi(bellsClip); }
void SoundScript::playPalacePanel() { playUi(palacePanelClip); }
void SoundScript::playPalaceUpgrade() { playUi(palaceUpgradeClip); }
void SoundScript::playFestival() { playUi(festivalClip); }
void SoundScript::playExtraTax() { playUi(extraTaxClip); }
void SoundScript::playCollectTax() { playUi(collectClip); }
void SoundScript::playCollectResource() { playUi(collectClip); }
void SoundScript::playDemolish() { playUi(bldDemolishClip); }
void SoundScript::playClearRubble() { playUi(clearRubbleClip); }
void SoundScript::playEarthQuake() { playUi(earthQuakeClip); }
void SoundScript::playFire() { playUi(fireClip); }
void SoundScript::playBirds() { playUi(birdsClip); }
void SoundScript::playOcean() { playUi(fisheryClip); }
void SoundScript::playStartCampaign() { playUi(campaignStartClip); }
void SoundScript::playStartEpisode() { playUi(episodeStartClip); }
void SoundScript::playEpisodePanel() { playUi(paperClip); }
void SoundScript::playEpisodeComplete() { playUi(epComplClip); }
void SoundScript::playGameOver() { playUi(gameOverClip); }
void SoundScript::playNextTut() { playUi(nextTutClip); }
void SoundScript::playDispatch() { playUi(dispatchClip); }
void SoundScript::playBeginBattle() { playUi(battleStartClip); }
void SoundScript::playBattleWin() { playUi(battleWinClip); }
void SoundScript::playBattleLoose() { playUi(battleLooseClip); }
void SoundScript::playBattleInterSuccess() { playUi(battleInterSuccessClip); }
void SoundScript::playBattleInterfail() { playUi(battleInterfailClip); }
void SoundScript::playArrow() { playUi(arrowClip); }
void SoundScript::playBattleMusic() { playUi(battleMusicClip); }

// Goes through the six clips in turn, so that deaths close together don't all sound the same.
// deathSoundNr holds the clip to play next.
void SoundScript::playDeathSound() {
    const std::string* clips[6] = {&deathClipA, &deathClipB, &deathClipC,
                                   &deathClipD, &deathClipE, &deathClipF};
    // The number is brought into range before it is used as an index; anything outside 0 to 5
    // starts again at the first clip.
    if (deathSoundNr < 0 || deathSoundNr > 5) deathSoundNr = 0;
    playUi(*clips[deathSoundNr]);
    // After 0, 1, 2, 3, 4 and 5 comes 0 again.
    deathSoundNr = deathSoundNr >= 5 ? 0 : deathSoundNr + 1;
}

// Maps a building's type number to the clip heard when it is selected. Several types share a clip,
// and the numbers must agree with those in LocalBuilding::type.
std::string SoundScript::selectionClipOf(int32_t type) const {
    switch (type) {
        case 0:
        case 1:
        case 2:
            return doorOpenClip;
        case 3:
            return marketClip;
        case 4:
        case 26:
        case 27:
            return writingClip;
        case 6:
            return farmClip;
        case 10:
            return bldSelectionClip;
        case 11:
        case 12:
            return templeClip;
        case 13:
            return sawingClip;
        case 14:
            return hittingMetalClip;
        case 15:
            return smelterClip;
        case 16:
            return fisheryClip;
        case 17:
            return herderClip;
        case 18:
            return sculptingClip;
        case 19:
            return weaponSmithClip;
        case 20:
            return tradeStationClip;
        case 21:
            return inspectorClip;
        case 22:
            return theatreClip;
        case 23:
            return swordClip;
        case 24:
            return towerClip;
        case 25:
            return chatterClip;
        case 29:
            return waterClip;
        case 30:
            return mintClip;
        case 5:
        case 7:
        case 8:
        case 9:
        case 28:
            return birdsClip;
        default:
            // The cases above cover 0 to 30 without a gap, so only other numbers get here. Higher
            // ones share the general selection clip; negative ones get an empty name, which playUi
            // ignores.
            return type > 30 ? bldSelectionClip : std::string();
    }
}

void SoundScript::playBldSelection(const std::shared_ptr<LocalBuilding>& lb) {
    // Done before the null check, so a call without a building still silences the last selection's
    // sound.
    stopUi();
    if (!lb) return;
    // A building that isn't finished sounds the same whatever its type.
    playUi(lb->constCompleted ? selectionClipOf(lb->type) : bldUnderConstrClip);
}

// ---- Music ----

eng::Routine SoundScript::playlist() {
    for (;;) {
        // With no tracks the routine ends; otherwise the loop would spin without ever waiting.
        if (musicTracks.empty()) co_return;
        // Wraps round after the last track. With three tracks the counter reaches 3 once the third
        // has started, and the next pass sets it back to 0.
        if (currentTrack < 0 || currentTrack >= int32_t(musicTracks.size())) currentTrack = 0;
        // A copy, so the routine doesn't hold on to an element of musicTracks while it is
        // suspended.
        const MusicTrack t = musicTracks[size_t(currentTrack)];
        audio().playMusic(t.clip, t.length);
        // Moved on as soon as the track starts, so during playback currentTrack is the index of
        // the next track, not of the one being heard.
        ++currentTrack;
        waitingTime = float(t.length + 1);
        co_await eng::wait(t.length + 1);  // one second of silence between tracks
    }
}

eng::Routine SoundScript::battleMusic() {
    // Repeats the one battle track with a second of silence between rounds. It has no end of its
    // own and runs until fadeStep or the destructor stops it by name.
    for (;;) {
        audio().playMusic(battleMusicClip, battleMusicLength);
        waitingTime = float(battleMusicLength + 1);
        co_await eng::wait(battleMusicLength + 1);
    }
}

void SoundScript::startMusic() {
    auto& s = eng::Engine::r->scheduler;
    // Stops a playlist already running, since two of them would keep replacing each other's track
    // and share currentTrack.
    s.stopAll(playlistName);
    // The playlist begins again at its first track, also after a battle; it doesn't resume where
    // it was.
    currentTrack = 0;
    playlistId_ = s.start(playlist(), playlistName);
}

void SoundScript::beginBattle() {
    // The volume to return to after the fade. It is the present volume and not musicStandVol, so
    // music that was switched off stays silent through the change.
    oldMusicVol = audio().music.volume;
    // 1 asks for a fade to the battle track, 2 for a fade back to the playlist, and 0 means no
    // fade.
    battleFade = 1;
}

void SoundScript::endBattle() {
    oldMusicVol = audio().music.volume;
    battleFade = 2;
}

// One fixed step of the fade. At 0.02 a step, a volume of 0.5 takes about 25 steps to run out.
// With music switched off the first step already falls below zero, so the swap is immediate and
// the volume goes back to 0.
void SoundScript::fadeStep() {
    if (battleFade != 1 && battleFade != 2) return;
    auto& vol = audio().music.volume;
    vol -= 0.02f;
    if (vol > 0) return;
    // Faded out: swap the music and come back at the volume the fade began with.
    vol = oldMusicVol;
    waitingTime = 0;
    auto& s = eng::Engine::r->scheduler;
    if (battleFade == 1) {
        s.stopAll(playlistName);
        // Clears any battle routine still running, so that only one is active after the start
        // below.
        s.stopAll(battleMusicName);
        battleMusicId_ = s.start(battleMusic(), battleMusicName);
    } else {
        s.stopAll(battleMusicName);
        startMusic();
    }
    // Ends the fade; left at 1 or 2, the next step would begin lowering the volume of the new
    // music.
    battleFade = 0;
}

void SoundScript::turnOnOffMusic() {
    auto& a = audio();
    auto& prefs = eng::Engine::r->prefs;
    // The channel volume itself tells whether music is on. Switching off leaves the routines
    // running in silence, so switching on is heard at whatever point they have reached.
    if (a.music.volume != 0) {
        a.music.volume = 0;
        // Saved under the key that start reads, so the choice is applied again at the next start.
        prefs.setInt("musicOff", 1);
        musicSettingText = "Music   OFF";
    } else {
        a.music.volume = musicStandVol;
        prefs.setInt("musicOff", 0);
        musicSettingText = "Music   ON";
    }
    eng::Engine::r->ui.panel(settingsPanel).button("music").label = musicSettingText;
}

void SoundScript::turnOnOffUi() {
    auto& a = audio();
    auto& prefs = eng::Engine::r->prefs;
    // Works like the music switch, but on the volume shared by all effects.
    if (a.effectsVolume != 0) {
        a.effectsVolume = 0;
        prefs.setInt("uiOff", 1);
        uiSettingText = "Sound effects   OFF";
    } else {
        a.effectsVolume = uiStandVol;
        prefs.setInt("uiOff", 0);
        uiSettingText = "Sound effects   ON";
    }
    eng::Engine::r->ui.panel(settingsPanel).button("ui").label = uiSettingText;
}

// ---- Console ----

eng::Json SoundScript::dumpFields() const {
    using eng::Json;
    // The first values come from the live audio channels, the rest from this object's own fields,
    // so the two can be compared in the console.
    const auto& a = eng::Engine::r->audio;
    Json j = Json::object();
    j.set("ui", a.effectsVolume);
    Json m = Json::object();
    m.set("clip", a.music.clip);
    m.set("playing", a.music.playing);
    m.set("volume", a.music.volume);
    j.set("music", m);
    j.set("musicStandVol", musicStandVol);
    j.set("uiStandVol", uiStandVol);
    j.set("musicSettingText", musicSettingText);
    j.set("uiSettingText", uiSettingText);
    j.set("oldMusicVol", oldMusicVol);
    j.set("battleFade", battleFade);
    j.set("currentTrack", currentTrack);
    j.set("waitingTime", waitingTime);
    Json tr = Json::array();
    for (const auto& t : musicTracks) tr.push(t.clip);
    j.set("musicTracks", tr);
    j.set("deathSoundNr", deathSoundNr);
    Json h = Json::array();
    // The audio engine's own record of clips, useful for checking that a cue was really played.
    for (const auto& c : a.history) h.push(c);
    j.set("lastCues", h);
    return j;
}

void SoundScript::registerConsole(eng::Registry& reg) {
    // Registers a cue under its method name with the class prefix. It takes only methods without
    // arguments or result, so the two others are bound separately at the end.
    auto cue = [&reg](const char* name, void (SoundScript::*fn)()) {
        reg.bind(std::string("SoundScript.") + name, fn);
    };
    cue("playButtonPress", &SoundScript::playButtonPress);
    cue("playClosePanel", &SoundScript::playClosePanel);
    cue("playCancel", &SoundScript::playCancel);
    cue("playCitySelection", &SoundScript::playCitySelection);
    cue("playInfoBox", &SoundScript::playInfoBox);
    cue("playHelpBox", &SoundScript::playHelpBox);
    cue("playMessage", &SoundScript::playMessage);
    cue("playBldPlacement", &SoundScript::playBldPlacement);
    cue("playBldConstr", &SoundScript::playBldConstr);
    cue("playBldCollapse", &SoundScript::playBldCollapse);
    cue("playBldProd", &SoundScript::playBldProd);
    cue("playBuySell", &SoundScript::playBuySell);
    cue("playHireAdvisor", &SoundScript::playHireAdvisor);
    cue("playChooseGod", &SoundScript::playChooseGod);
    cue("playTemplePanel", &SoundScript::playTemplePanel);
    cue("playPalacePanel", &SoundScript::playPalacePanel);
    cue("playPalaceUpgrade", &SoundScript::playPalaceUpgrade);
    cue("playFestival", &SoundScript::playFestival);
    cue("playExtraTax", &SoundScript::playExtraTax);
    cue("playCollectTax", &SoundScript::playCollectTax);
    cue("playCollectResource", &SoundScript::playCollectResource);
    cue("playDemolish", &SoundScript::playDemolish);
    cue("playClearRubble", &SoundScript::playClearRubble);
    cue("playEarthQuake", &SoundScript::playEarthQuake);
    cue("playFire", &SoundScript::playFire);
    cue("playBirds", &SoundScript::playBirds);
    cue("playOcean", &SoundScript::playOcean);
    cue("playStartCampaign", &SoundScript::playStartCampaign);
    cue("playStartEpisode", &SoundScript::playStartEpisode);
    cue("playEpisodePanel", &SoundScript::playEpisodePanel);
    cue("playEpisodeComplete", &SoundScript::playEpisodeComplete);
    cue("playGameOver", &SoundScript::playGameOver);
    cue("playNextTut", &SoundScript::playNextTut);
    cue("playDispatch", &SoundScript::playDispatch);
    cue("playBeginBattle", &SoundScript::playBeginBattle);
    cue("playBattleWin", &SoundScript::playBattleWin);
    cue("playBattleLoose", &SoundScript::playBattleLoose);
    cue("playBattleInterSuccess", &SoundScript::playBattleInterSuccess);
    cue("playBattleInterfail", &SoundScript::playBattleInterfail);
    cue("playArrow", &SoundScript::playArrow);
    cue("playDeathSound", &SoundScript::playDeathSound);
    cue("playBattleMusic", &SoundScript::playBattleMusic);
    cue("beginBattle", &SoundScript::beginBattle);
    cue("endBattle", &SoundScript::endBattle);
    cue("turnOnOffMusic", &SoundScript::turnOnOffMusic);
    cue("turnOnOffUi", &SoundScript::turnOnOffUi);
    cue("startMusic", &SoundScript::startMusic);
    reg.bind("SoundScript.playBldSelection", &SoundScript::playBldSelection);
    // Limits the console argument to 0 to 255. Numbers from 31 up are allowed and show the general
    // clip.
    reg.bind("SoundScript.selectionClipOf", &SoundScript::selectionClipOf,
             {eng::named("type").within(0, 255)});
    reg.dump("SoundScript", [this] { return dumpFields(); });
}
