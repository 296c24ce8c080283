/*
 * Wraps the other managers' singletons in small inline functions, so city-life rules can call them
 * without testing for a missing instance. Reads fall back to zero, false, an empty string or null,
 * and actions quietly do nothing. No state is kept here: each call goes to the live manager, so a
 * value read twice can differ if something changed in between. Most wrappers pass their arguments
 * straight on, but changeAuthority splits its amount and changeOpinion narrows both of its
 * arguments.
 */
#pragma once
// The city-life code's reach into the other managers, in one place, so the rules read as the
// game describes them and a neighbour's name changes in one spot only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/WorldScript.h"

// A forward declaration is enough, since the wrappers only pass the shared pointer along and don't
// look inside the building.
class LocalBuilding;

namespace cl {

// ---- Calendar ----
inline int32_t totalMonths() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }
// Without a calendar the name is empty, so text built around it still works but has a gap.
inline std::string getMonthName(int32_t m) {
    return TimeScript::r ? TimeScript::r->getMonthName(m) : std::string();
}

// ---- Ledger ----
inline Items* items() { return InventoryScript::r ? &InventoryScript::r->items : nullptr; }
// A result of 0 can mean an empty treasury or no ledger at all. Code that has to tell them apart
// should test items() for null. The same goes for the five readers that follow.
inline int32_t treasury() { return items() ? items()->treasury : 0; }
inline int32_t authority() { return items() ? items()->authority : 0; }
inline int32_t workerSupply() { return items() ? items()->workerSupply : 0; }
inline int32_t workerDemand() { return items() ? items()->workerDemand : 0; }
inline int32_t currentStockpile() { return items() ? items()->currentStockpile : 0; }
inline int32_t stockpileCapacity() { return items() ? items()->stockpileCapacity : 0; }
// The stock of a good, or the treasury for "silver".
inline int32_t checkItem(const std::string& good) {
    // Asks the ledger script itself, whereas getResourceVal below asks its Items record.
    return InventoryScript::r ? InventoryScript::r->checkItem(good) : 0;
}
inline int32_t getResourceVal(const std::string& good) { return items() ? items()->getResourceVal(good) : 0; }
// The ui flag is handed on unchanged and defaults to true here, as it does for authority and
// stockpile.
inline void changeTreasury(int32_t n, bool ui = true) {
    if (InventoryScript::r) InventoryScript::r->changeTreasury(n, ui);
}
// The ledger takes authority in signed 8-bit steps; larger amounts go in parts so none is lost.
inline void changeAuthority(int32_t n, bool ui = true) {
    // Leaves before the loop, so nothing is split up when there is no ledger to receive it.
    if (!InventoryScript::r) return;
    while (n != 0) {
        // An amount of 300 goes out as 127, 127 and 46, and -300 as -128, -128 and -44. The lower
        // limit is one further from zero because a signed 8-bit value runs from -128 to 127. Zero
        // makes no call at all.
        const int32_t part = n > 127 ? 127 : (n < -128 ? -128 : n);
        InventoryScript::r->changeAuthority(part, ui);
        n -= part;
    }
}
inline void changeStockpile(const std::string& type, int32_t n, bool ui = true) {
    if (InventoryScript::r) InventoryScript::r->changeStockpile(type, n, ui);
}
// Unlike the changes above, ui and limit have no defaults, so each caller has to decide both.
inline void changeCurrentArmySize(int32_t n, bool ui, bool limit) {
    if (InventoryScript::r) InventoryScript::r->changeCurrentArmySize(n, ui, limit);
}
// Without a ledger the answer is 0, so a caller that uses it as an upper limit moves nothing.
inline uint8_t largestPossible(uint8_t amount, bool army) {
    return InventoryScript::r ? InventoryScript::r->largestPossible(amount, army) : 0;
}
inline void updateAllValueUIs() {
    if (InventoryScript::r) InventoryScript::r->updateAllValueUIs();
}
inline void updateCitizenUI() {
    if (InventoryScript::r) InventoryScript::r->updateCitizenUI();
}
inline void updateBuildingUI() {
    if (InventoryScript::r) InventoryScript::r->updateBuildingUI();
}
inline void updateCitizenAndBuildingUI() {
    if (InventoryScript::r) InventoryScript::r->updateCitizenAndBuildingUI();
}

// ---- Notices and popups ----
inline void infoBox(const std::string& text, int32_t x = 0, int32_t y = 0) {
    if (UIScript::r) UIScript::r->infoBox(text, x, y);
}
inline void message(const std::string& title, const std::string& text, int32_t indicator,
                    const std::string& effect) {
    if (UIScript::r) UIScript::r->message(title, text, indicator, effect);
}
inline void invChange(const std::string& ta, int32_t a, bool ba, const std::string& tb, int32_t b, bool bb) {
    if (UIScript::r) UIScript::r->invChange(ta, a, ba, tb, b, bb);
}
// The collect and alert popups are keyed by the building record, so pass the same shared pointer
// when adding and removing.
inline void newCollectPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (UIScript::r) UIScript::r->newCollectPop(lb);
}
inline void removeCollectPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (UIScript::r) UIScript::r->removeCollectPop(lb);
}
inline void newAlertPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (UIScript::r) UIScript::r->newAlertPop(lb);
}
inline void removeAlertPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (UIScript::r) UIScript::r->removeAlertPop(lb);
}
// Inline icon markup of a word: a good, "silver", "soldier" or "authority".
inline std::string getTxtSprite(const std::string& word) {
    // An empty result simply leaves the icon out of the surrounding text.
    return UIScript::r ? UIScript::r->getTxtSprite(word) : std::string();
}

// ---- Colour tags (the palette's rich-text tags; Colours.cpp) ----
std::string lightGreyTxt();
// These are functions, not constants, because the palette is read on each call. Until it exists
// they return the fixed tag given in Colours.cpp.
std::string mediumGreyTxt();
std::string standardGreyTxt();
std::string goodGreenTxt();
std::string badRedTxt();
std::string redWarningTxt();

// ---- Sound cues ----
#define CL_CUE(name)                                \
    inline void name() {                            \
        if (SoundScript::r) SoundScript::r->name(); \
    }
// The name is used both for the wrapper and for the method it calls, so a new cue needs a
// SoundScript method of exactly that name or the header won't compile.
CL_CUE(playButtonPress)
CL_CUE(playClosePanel)
CL_CUE(playBuySell)
CL_CUE(playBldConstr)
CL_CUE(playBldProd)
CL_CUE(playCollectResource)
CL_CUE(playCollectTax)
CL_CUE(playChooseGod)
CL_CUE(playEarthQuake)
CL_CUE(playExtraTax)
CL_CUE(playFestival)
CL_CUE(playFire)
CL_CUE(playHireAdvisor)
CL_CUE(playPalacePanel)
CL_CUE(playTemplePanel)
CL_CUE(playBirds)
CL_CUE(playOcean)
#undef CL_CUE

// ---- Game flow, campaign, tutorial, world, camera, walkers ----
inline void save() {
    // The same queueSave(0) request that the fire and earthquake code makes directly.
    if (GlobalScript::r) GlobalScript::r->queueSave(0);
}
inline void checkgoals() {
    if (GlobalScript::r) GlobalScript::r->checkgoals();
}
// Without a game this is false, the same answer as for a game that is not in free mode.
inline bool freeMode() { return GlobalScript::r && GlobalScript::r->freeMode; }
inline int32_t epStartMonth() { return GlobalScript::r ? GlobalScript::r->currentEpisode().epStartMonth : 0; }
inline bool tutorialActive() { return TutorialScript::r && TutorialScript::r->tutorialActive; }
// The world's cities (the player's own included), or null without a game.
inline std::vector<City>* cities() {
    // Points into the running campaign and copies nothing, so edits take effect at once. Fetch it
    // again when needed instead of storing it, and don't hold on to a City across an insertion,
    // which may move the elements.
    return GlobalScript::r ? &GlobalScript::r->currentCampaign.cities : nullptr;
}
inline void changeOpinion(int32_t city, int32_t amount) {
    // Keep city within 0 to 255 and amount within -128 to 127, because the casts cut off anything
    // larger. Unlike changeAuthority, this doesn't split a big amount into parts.
    if (WorldScript::r) WorldScript::r->changeOpinion(uint8_t(city), int8_t(amount));
}
// Replaces the current shake instead of adding to it, so the last caller wins and 0 clears it.
inline void setCameraShake(int32_t n) {
    if (CameraScript::r) CameraScript::r->cameraShake = n;
}
inline void newWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (WalkerScript::r) WalkerScript::r->newWalker(lb);
}
inline void removeWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (WalkerScript::r) WalkerScript::r->removeWalker(lb);
}

}  // namespace cl
