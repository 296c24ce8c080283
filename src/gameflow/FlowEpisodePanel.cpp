// The episode panel in its three states, restarting an episode, game over and the screenshot
// button.
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"

namespace {
eng::UiModel& ui() { return eng::Engine::r->ui; }

// A modal state pauses the clock; a pause already forced (the panel reopening in its completed
// state) keeps the play state it remembered.
void forcePauseOnce() {
    if (!TimeScript::r->forced) TimeScript::r->forcePause();
}
}  // namespace

void GlobalScript::setCampaignCompleteMark(bool on) { ui().show("campCompleteMark", on); }

void GlobalScript::openEpisodePanel(const std::string& type) {
    auto* cs = ConstructionScript::r;
    // 1.-2. Not over a building being placed.
    if (type == "player") {
        if (cs->constructing) {
            UIScript::r->infoBox(txt::refuseNotRightNow);
            return;
        }
        SoundScript::r->playEpisodePanel();
    }
    if (cs->constructing) cs->cancelBld();

    // 3. The button row starts empty.
    auto& panel = ui().panel("episodePanel");
    auto& restart = panel.button("restart");
    auto& close = panel.button("close");
    auto& next = panel.button("next");
    restart.visible = close.visible = next.visible = false;
    bool playerView = false;

    const Campaign& camp = currentCampaign;
    if (camp.completed) {
        // 4. The campaign-complete state.
        playerView = true;
        int32_t years = camp.campDuration / 12, months = camp.campDuration % 12;
        panel.label("title").text = txt::fmt<txt::flowCampaignComplete>(camp.campName);
        panel.label("desc").text = camp.endText;
        panel.label("footer").text = months == 1 ? txt::fmt<txt::flowDurationMonth>(years, months)
                                                 : txt::fmt<txt::flowDurationMonths>(years, months);
        panel.label("goals").text = "";
        panel.label("goalStates").text = "";
        close.label = txt::wordClose;
        close.visible = true;
        next.label = txt::flowNewCampaign;
        next.visible = true;
        forcePauseOnce();
    } else if (type == "player") {
        // 5. Opened by the player.
        playerView = true;
        if (epDone) {
            bool last = camp.currentEpisodeIndex + 1 >= static_cast<int>(camp.episodes.size());
            next.label = last ? txt::menuFinishCampaign : txt::menuNextEpisode;
            next.visible = true;
        }
        restart.label =
            camp.campDesc == "sandbox" ? txt::menuRestartSandboxButton : txt::menuRestartEpisodeButton;
        restart.visible = true;
        close.label = txt::wordClose;
        close.visible = true;
        forcePauseOnce();
    } else if (type == "start") {
        // 6. A fresh start: the clock runs on.
        close.label = txt::flowBegin;
        close.visible = true;
    }
    // 7.
    if (freeMode) panel.label("footer").text = txt::flowFreeModeChallanges;

    // The two decorations that follow the states.
    panel.image("restartSpacer").visible = !restart.visible;
    panel.image("playerFrame").visible = playerView;
    // 8.
    ui().show("episodePanel");
    ui().hide("restartConfirm");
}

void GlobalScript::closeEpisodePanel() {
    ui().hide("episodePanel");
    ui().hide("restartConfirm");
    TimeScript::r->returnPausePlay();
    SoundScript::r->playClosePanel();
}

void GlobalScript::openRestartConfirm() {
    ui().show("restartConfirm");
    SoundScript::r->playButtonPress();
}

void GlobalScript::resetEpisode(bool gameOver) {
    auto* ts = TimeScript::r;
    // 1. The snapshot taken when the episode began.
    const std::string cityName = currentEpisode().cityName;
    const std::string snapshot = eng::Engine::r->files.dataDir() + "/" + cityName + "_1.sav";
    // A restart the player asked for keeps the game when the snapshot cannot be loaded; a lost
    // city (game over) has nothing to keep and falls back to the tutorial below.
    SaveData d;
    bool haveSnapshot = gameOver ? false : readForMenu(snapshot, d);
    if (!gameOver && !haveSnapshot) return;
    // 2.-4.
    resetGame();
    if (!gameOver) {
        SoundScript::r->playStartCampaign();
        ts->play = true;
        ts->forced = false;
    }
    ts->updateTimeUI(true);
    showInGameUI(true);
    if (haveSnapshot)
        applySaveData(std::move(d), true, false);
    else if (!loadOrStartTutorial(snapshot))
        return;
    // 5.-7.
    setCampaignCompleteMark(false);
    ui().hide("episodePanel");
    ui().hide("restartConfirm");
    InventoryScript::r->updateAllValueUIs();
    auto* tut = TutorialScript::r;
    if (currentEpisode().cityName == "Neapolis") {
        tut->resetTutorial();
        tut->lightStart();
    } else if (tut->tutorialActive) {
        tut->leaveTutorial();
    }
    save(1);
}

void GlobalScript::gameOver(int32_t type) {
    TimeScript::r->forcePause();
    resetEpisode(true);
    std::string text = txt::fmt<txt::flowGameOver>(StandardColors::r->mediumGreyTxt);
    if (type == 0) text += txt::flowYouWereOusted;
    ui().panel("gameOverPanel").label("text").text = text;
    ui().show("gameOverPanel");
    SoundScript::r->playGameOver();
    eng::Engine::r->audio.pauseMusic(true);
}

void GlobalScript::closeGameOverPanel() {
    ui().hide("gameOverPanel");
    SoundScript::r->playClosePanel();
    eng::Engine::r->audio.pauseMusic(false);
    TimeScript::r->play = true;
    TimeScript::r->forced = false;
    TimeScript::r->updateTimeUI(false);
}

void GlobalScript::openScreenShotUI() { UIScript::r->infoBox(txt::flowNotImplemented); }
