/*
 * Forwards the battle's requests to the singletons for sound, camera, interface, calendar, saves,
 * ledger and world. Each template takes its manager as a defaulted type parameter, so the requires
 * test works on a dependent type and a missing member selects the other branch instead of failing
 * to compile. At run time the null test on the manager's r decides whether the call goes out.
 * Callers therefore need no checks of their own, but they also get no sign that a request was
 * dropped.
 */
#pragma once
// The battle's reach into the other managers, in one place. A manager that does not offer an
// operation (yet) makes the call a no-op, so the battle keeps building while its neighbours grow.
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "world/WorldScript.h"

namespace bl {

// ---- Sound cues ----
#define BL_CUE(fn)                                   \
    template <class S = SoundScript>                 \
    void fn() {                                      \
        if constexpr (requires(S & s) { s.fn(); }) { \
            if (S::r) S::r->fn();                    \
        } else {                                     \
            eng::Engine::r->audio.playOneShot(#fn);  \
        }                                            \
    }
// Where SoundScript lacks the method, the function's own name serves as the sound name: playArrow
// ends as playOneShot("playArrow"). Renaming a cue therefore also changes the sound asked for.
BL_CUE(playDeathSound)
BL_CUE(playArrow)
BL_CUE(playInfoBox)
BL_CUE(playBattleWin)
BL_CUE(playBattleLoose)
BL_CUE(playBattleInterSuccess)
BL_CUE(playBattleInterfail)
BL_CUE(playButtonPress)
BL_CUE(playClosePanel)
BL_CUE(playNextTut)
#undef BL_CUE

// The end of the battle music (a fade back to the playlist).
template <class S = SoundScript>
void endBattleMusic() {
    if constexpr (requires(S & s) { s.endBattle(); })
        if (S::r) S::r->endBattle();
}

// ---- Colour tags ----
template <class C = StandardColors>
std::string goodGreenTxt() {
    // The literal below serves two cases: the member is absent or does not convert to a string, or
    // no StandardColors exists at the moment. It holds only the opening colour tag.
    if constexpr (requires(C & c) { std::string(c.goodGreenTxt); })
        if (C::r) return C::r->goodGreenTxt;
    return "<color=#67BA46>";
}
template <class C = StandardColors>
std::string badRedTxt() {
    if constexpr (requires(C & c) { std::string(c.badRedTxt); })
        if (C::r) return C::r->badRedTxt;
    return "<color=#CD6868>";
}

// ---- Camera ----
template <class C = CameraScript>
void cameraMoveTo(eng::Vec3 p) {
    if constexpr (requires(C & c) { c.moveTo(p); })
        if (C::r) C::r->moveTo(p);
}
template <class C = CameraScript>
void cameraMoveBack() {
    if constexpr (requires(C & c) { c.moveBack(); })
        if (C::r) C::r->moveBack();
}
template <class C = CameraScript>
void toFromForeignBattle(bool toBattle) {
    if constexpr (requires(C & c) { c.toFromForeignBattle(toBattle); })
        if (C::r) C::r->toFromForeignBattle(toBattle);
}

// ---- City interface: corner controls, top bar, building popups, message list ----
template <class U = UIScript>
void showCityInterface(bool on) {
    // Unlike the camera calls, a missing method here has a fallback that switches the panels
    // directly.
    if constexpr (requires(U & u) { u.showCityInterface(on); }) {
        if (U::r) U::r->showCityInterface(on);
    } else {
        eng::UiModel& ui = eng::Engine::r->ui;
        for (const char* p : {"cornerButtons", InventoryScript::topBarPanel, UIScript::messageListPanel})
            ui.show(p, on);
    }
}

// ---- Calendar and saves ----
inline int32_t totalMonths() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }
inline void returnPausePlay() {
    if (TimeScript::r) TimeScript::r->returnPausePlay();
}
inline void save() {
    if (GlobalScript::r) GlobalScript::r->queueSave(0);
}

// ---- Ledger ----
template <class I = InventoryScript>
void changeCurrentArmySize(int32_t n, bool ui, bool limit) {
    if constexpr (requires(I & i) { i.changeCurrentArmySize(n, ui, limit); })
        if (I::r) I::r->changeCurrentArmySize(n, ui, limit);
}

// ---- World ----
inline City* cityAt(int nr) { return WorldScript::r ? WorldScript::r->cityAt(nr) : nullptr; }
inline City* playerCity() { return WorldScript::r ? WorldScript::r->getPlayerCity() : nullptr; }
// Without a WorldScript the answer is false, the same as for a closed world.
inline bool worldOpen() { return WorldScript::r && WorldScript::r->worldOpen; }

}  // namespace bl
