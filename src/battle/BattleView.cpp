// The battle on screen: its panels, the soldiers' and arrows' models, the fades.
#include "battle/BattleScript.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleShared.h"
#include "construction/ConstructionScript.h"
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
#include "world/City.h"
#include "world/ConflictData.h"
#include "world/WorldScript.h"

using namespace bt;

// ---------------------------------------------------------------- scene and panels

void BattleScript::ensureUi() {
    // Runs again on each battleLocationSwitch, so everything here must bear repeating: labels,
    // sprites and handlers are simply set anew, while the scene nodes further down are guarded
    // against a second creation.
    eng::UiModel& u = ui();
    eng::UiPanel& bp = u.panel(battlePanel);
    bp.label("title");
    bp.label("text");
    bp.button("start").label = txt::battleStartBattle;
    // The click handlers hold a bare this, so the panels must not deliver clicks after this object
    // is gone.
    bp.button("start").onClick = [this] { startBattle(); };
    bp.button("return").label = txt::battleReturn;
    bp.button("return").onClick = [this] { startReturnFromBattle(); };

    eng::UiPanel& hud = u.panel(battleHud);
    hud.label("pName");
    hud.label("eName");
    hud.label("pMorale");
    hud.label("eMorale");
    hud.slider("pMoraleBar").enabled = false;
    hud.slider("eMoraleBar").enabled = false;
    hud.label("pSoldiers");
    hud.label("eSoldiers");
    hud.slider("pSoldiersBar").enabled = false;
    hud.slider("eSoldiersBar").enabled = false;
    hud.button("flee").label = txt::battleFlee;
    hud.button("flee").onClick = [this] { flee(true); };

    eng::UiPanel& sp = u.panel(stancePicture);
    sp.image("attack").sprite = "stanceAttack";
    sp.image("open").sprite = "stanceOpen";

    eng::UiPanel& rg = u.panel(responseGroup);
    rg.slider("countdown").max = stanceTicks;
    rg.slider("countdown").enabled = false;
    for (int p = 0; p < 5; ++p) {
        eng::UiButton& b = rg.button("response" + std::to_string(p));
        b.label = capitalised(responseWords[responseOrder[p]]);
        // The handler captures the position p, not the word, and looks the word up at click time.
        // A shuffle of responseOrder therefore needs new labels but no new handlers: with
        // responseOrder[0] == 3 the first button answers "charge".
        b.onClick = [this, p] { playerResponse(responseWords[responseOrder[p]]); };
    }

    eng::UiPanel& fb = u.panel(feedbackPanel);
    fb.image("success").sprite = "stanceSuccess";
    fb.image("failure").sprite = "stanceFailure";
    u.panel(fadePanel).image("fade").sprite = "black";

    // 0 means the field has not been created yet. The field and its two towers are made once,
    // hidden, and kept for later battles.
    if (foreignField_ == 0) {
        foreignField_ = scene().create("foreignBattlefield", "battlefield");
        eng::SceneNode* n = scene().get(foreignField_);
        n->layer = "battle";
        n->pos = {foreignFieldX, 0, foreignFieldZ};
        n->visible = false;
        for (int i = 0; i < 2; ++i) {
            foreignTowers_[i] = scene().create("foreignTower" + std::to_string(i), "tower");
            eng::SceneNode* t = scene().get(foreignTowers_[i]);
            t->layer = "battle";
            t->pos = foreignTowerPos[i];
            t->visible = false;
        }
    }
}

void BattleScript::setAnim(const Soldier& s, const std::string& state, bool on) {
    eng::SceneNode* n = scene().get(s.g);
    if (!n) return;
    // Switching a state off clears the animation only if that state is the one playing, so ending
    // "marching" late cannot cut off an "attacking" that has already replaced it.
    if (on)
        n->anim = state;
    else if (n->anim == state)
        n->anim.clear();
}

void BattleScript::createSoldierModel(Soldier& s, uint8_t side) {
    // The id, locZ and exactLoc of the soldier must be set before this call, since the node's
    // name, facing and position are taken from them.
    s.g = scene().create("soldier" + std::to_string(s.id),
                         side == playerTile ? "soldierPlayer" : "soldierEnemy");
    eng::SceneNode* n = scene().get(s.g);
    n->layer = "battle";
    n->pos = s.exactLoc;
    // Each half faces the other: the southern half looks north (+z), the northern south.
    n->rot = {0, s.locZ < gridDepth / 2 ? 0.0f : 180.0f, 0};
    // A soldier created while the layer is hidden stays hidden until showSoldierLayer turns the
    // layer on.
    n->visible = soldierLayerShown;
}

void BattleScript::removeSoldierModels() {
    // The nodes go first: their ids are held in these lists, and clearing the lists before would
    // leave models that nothing here could destroy.
    for (const Soldier& s : soldiers) scene().destroy(s.g);
    for (const Arrow& a : arrows) scene().destroy(a.g);
    soldiers.clear();
    arrows.clear();
}

void BattleScript::showSoldierLayer(bool on) {
    soldierLayerShown = on;
    for (const Soldier& s : soldiers)
        if (eng::SceneNode* n = scene().get(s.g)) n->visible = on;
    for (const Arrow& a : arrows)
        if (eng::SceneNode* n = scene().get(a.g)) n->visible = on;
}

void BattleScript::updateSizeUI() {
    eng::UiPanel& hud = ui().panel(battleHud);
    City* own = WorldScript::r->getPlayerCity();
    hud.label("pName").text = own ? own->name : std::string();
    hud.label("eName").text = enemyCity() ? enemyCity()->name : std::string();
    eng::UiSlider& pb = hud.slider("pMoraleBar");
    pb.max = float(pOrigMorale);
    // The bar stops at 0, while the number below shows morale as it is, so a morale of -3 gives an
    // empty bar and the text "-3".
    pb.value = float(std::max(pMorale, 0));
    eng::UiSlider& eb = hud.slider("eMoraleBar");
    eb.max = float(eOrigMorale);
    eb.value = float(std::max(eMorale, 0));
    hud.label("pMorale").text = std::to_string(pMorale);
    hud.label("eMorale").text = std::to_string(eMorale);
    // Soldiers standing out of those that took the field, beside the morale.
    eng::UiSlider& ps = hud.slider("pSoldiersBar");
    // At least 1, so the bar keeps a usable range while the original army size is still 0.
    ps.max = float(std::max(pOrigArmySize, 1));
    ps.value = float(std::max(pArmySize, 0));
    eng::UiSlider& es = hud.slider("eSoldiersBar");
    es.max = float(std::max(eOrigArmySize, 1));
    es.value = float(std::max(eArmySize, 0));
    hud.label("pSoldiers").text = std::to_string(std::max(pArmySize, 0));
    hud.label("eSoldiers").text = std::to_string(std::max(eArmySize, 0));
}

void BattleScript::battleInfoPanel(bool before) {
    eng::UiPanel& bp = ui().panel(battlePanel);
    std::string place = placeName();
    if (before) {
        // When the player attacks, the panel is only filled in here; battleLocationSwitch shows it
        // once the view has moved to the foreign field.
        if (!playerAttacks) ui().show(battlePanel);
        bp.label("title").text = txt::fmt<txt::battleBattle>(place);
        if (playerAttacks)
            bp.label("text").text = txt::fmt<txt::battleArmyReachedEnemy>(
                (enemyCity() ? enemyCity()->name : std::string()), std::to_string(eArmySize));
        else
            bp.label("text").text = txt::fmt<txt::battleSoldiersAreMarching>(
                std::to_string(eArmySize), (enemyCity() ? enemyCity()->adjective : std::string()));
        bp.button("start").visible = true;
        bp.button("return").visible = false;
        return;
    }
    ui().show(battlePanel);
    if (playerWon) {
        bp.label("title").text = txt::fmt<txt::battleVictoryBattle>(StandardColors::r->goodGreenTxt, place);
        SoundScript::r->playBattleWin();
    } else {
        bp.label("title").text = txt::fmt<txt::battleDefeatBattle>(StandardColors::r->badRedTxt, place);
        SoundScript::r->playBattleLoose();
    }
    // Losses are the difference from the starting size: 25 soldiers at the start and 18 now give
    // 7.
    bp.label("text").text = playerAttacks ? txt::fmt<txt::battleLossesAttacking>(pOrigArmySize - pArmySize)
                                          : txt::fmt<txt::battleLossesDefending>(pOrigArmySize - pArmySize);
    bp.button("start").visible = false;
    bp.button("return").visible = true;
}

void BattleScript::moveSoldierModels() {
    // The distance for one call: 2.5 * 0.05 = 0.125 units with the default waitTime.
    float step = soldierSpeed * waitTime;
    int32_t half = gridDepth / 2;
    for (Soldier& s : soldiers) {
        // This also holds for the fallen: a dead soldier sinks only while hasArrived is false.
        if (s.hasArrived) continue;
        eng::SceneNode* n = scene().get(s.g);
        if (!n) continue;
        n->pos = stepTowards(n->pos, s.exactLoc, step);
        // The dead never count as arrived, so they keep sinking until the sweep below removes
        // them.
        if (!s.dead && dist(n->pos, s.exactLoc) <= 0.01f) {
            s.hasArrived = true;
            setAnim(s, "marching", false);
            // With a depth of 10, half is 5 and rows 4 and 5 are the two front rows, the only ones
            // that fight. The others stand idle after their march, as does everyone once the
            // battle has ended.
            if ((s.locZ == half - 1 || s.locZ == half) && !battleHasEnded) setAnim(s, "attacking", true);
        }
    }
    // The fallen go once they have sunk; swept after the walk so no soldier is skipped.
    auto sunk = [](const Soldier& s) {
        if (!s.dead) return false;
        const eng::SceneNode* n = scene().get(s.g);
        // Without a model there is nothing left to sink, so the entry is dropped at once.
        if (!n) return true;
        float y = n->pos.y, t = s.exactLoc.y;
        // Height within 0.1% of the target is enough. For a target below ground the two products
        // swap order, hence min and max: t = -2 gives the band -2.002 to -1.998. At t = 0 the band
        // is empty and only the exact position counts.
        bool inBand = y > std::min(t * 1.001f, t * 0.999f) && y < std::max(t * 1.001f, t * 0.999f);
        return inBand || n->pos == s.exactLoc;
    };
    for (auto it = soldiers.begin(); it != soldiers.end();) {
        if (sunk(*it)) {
            scene().destroy(it->g);
            // Erasing shifts the later soldiers down, so an index from findSoldier must not be
            // kept across this call.
            it = soldiers.erase(it);
        } else {
            ++it;
        }
    }
}

void BattleScript::moveArrows() {
    float step = arrowSpeed * waitTime;
    // Backwards, so that erasing arrow i does not move those still to be visited. The check below
    // covers a list that has shrunk further in the meantime.
    for (int i = static_cast<int>(arrows.size()) - 1; i >= 0; --i) {
        if (static_cast<size_t>(i) >= arrows.size()) continue;
        // Once the battle has ended, arrows in flight vanish without landing, so they have no
        // further effect.
        if (battleHasEnded) {
            scene().destroy(arrows[i].g);
            arrows.erase(arrows.begin() + i);
            continue;
        }
        Arrow& a = arrows[i];
        eng::SceneNode* n = scene().get(a.g);
        // An arrow without a model is taken to be at its target and lands in this pass.
        eng::Vec3 p = n ? n->pos : a.target;
        p = stepTowards(p, a.target, step);
        if (n) n->pos = p;
        if (dist(p, a.target) > 0.05f) continue;
        // Copied because the erase leaves the reference a invalid. The arrow is already out of the
        // list when arrowLands runs.
        Arrow landed = a;
        scene().destroy(a.g);
        arrows.erase(arrows.begin() + i);
        arrowLands(landed);
    }
}

void BattleScript::randomizeButtons() {
    // Each button in turn is taken out of the row and put back at a drawn place; the others
    // close up around it, as buttons in a layout row do.
    for (int p = 0; p < 5; ++p) {
        // p is a position in the row as changed so far. From 0 1 2 3 4, p = 0 and to = 2 give 1 2
        // 0 3 4, and p = 1 then moves answer 2. The row has four entries when the answer is put
        // back, so to = 4 is valid and appends it.
        int to = engine().random.range(0, 4);
        int32_t moved = responseOrder[p];
        std::vector<int32_t> row(responseOrder.begin(), responseOrder.end());
        row.erase(row.begin() + p);
        row.insert(row.begin() + to, moved);
        std::copy(row.begin(), row.end(), responseOrder.begin());
    }
    eng::UiPanel& rg = ui().panel(responseGroup);
    for (int p = 0; p < 5; ++p)
        rg.button("response" + std::to_string(p)).label = capitalised(responseWords[responseOrder[p]]);
}

void BattleScript::feedback(bool correct) {
    eng::UiPanel& fb = ui().panel(feedbackPanel);
    fb.image("success").visible = correct;
    fb.image("failure").visible = !correct;
    // Hidden first, so that a panel still up from an earlier answer is shown afresh.
    ui().hide(feedbackPanel);
    ui().show(feedbackPanel);
    if (correct)
        SoundScript::r->playBattleInterSuccess();
    else
        SoundScript::r->playBattleInterfail();
}

// ---------------------------------------------------------------- the foreign battlefield

void BattleScript::startFade() {
    eng::Scheduler& sch = engine().scheduler;
    // A fade stopped before its midpoint never makes its switch, so two quick starts change the
    // view once, not twice.
    if (fadeId_ && sch.running(fadeId_)) sch.stop(fadeId_);
    fadeId_ = sch.start(fadeRoutine(), "BattleScript.fade");
}

eng::Routine BattleScript::fadeRoutine() {
    ui().show(fadePanel);
    co_await eng::wait(fadeSeconds / 2);
    // Halfway through, at 0.5 seconds with the default length, while the fade panel is up.
    battleLocationSwitch();
    co_await eng::wait(fadeSeconds / 2);
    ui().hide(fadePanel);
}

void BattleScript::battleLocationSwitch() {
    ensureUi();
    // The direction follows where the view is, so a missed midpoint cannot swap them.
    bool into = !onForeignField;
    // Only the way in needs a battle; the way back is open even after inBattle has been cleared,
    // so the view cannot get stuck on the field.
    if (into && !inBattle) {
        eng::log("battleLocation: no battle to go to");
        return;
    }
    eng::SceneNode* field = scene().get(foreignField_);
    if (into) {
        ui().show(battleHud);
        if (inBattle && !battleHasEnded) ui().show(battlePanel);
        if (field) field->visible = true;
        showSoldierLayer(true);
        onForeignField = true;
        // Must be noted before openCity changes it, since the way back uses it to decide whether
        // to reopen the world view.
        worldWasOpen = WorldScript::r->worldOpen;
        if (worldWasOpen && WorldScript::r) WorldScript::r->openCity();
        CameraScript::r->toFromForeignBattle(true);
        eng::Prefs& prefs = engine().prefs;
        // The explanation comes once per stored preferences, not once per battle. The key is
        // written even if there is no tutorial object to show it.
        if (!prefs.hasKey("battleExpl")) {
            if (TutorialScript::r) TutorialScript::r->inGameBattleExplain();
            prefs.setString("battleExpl", "yes");
        }
    } else {
        ui().hide(battleHud);
        ui().hide(battlePanel);
        if (field) field->visible = false;
        for (int t : foreignTowers_)
            if (eng::SceneNode* n = scene().get(t)) n->visible = false;
        showSoldierLayer(false);
        onForeignField = false;
        UIScript::r->showCityInterface(true);
        if (worldWasOpen && WorldScript::r) WorldScript::r->openWorld();
        // Cleared so that a later return cannot reopen the world on the strength of an old battle.
        worldWasOpen = false;
        CameraScript::r->toFromForeignBattle(false);
    }
}
