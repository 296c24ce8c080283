#pragma once
// The city-life code's reach into the other managers, in one place. Each call goes to the
// manager's own operation; a manager that does not offer it (yet) makes the call a no-op, so
// city life keeps building while its neighbours grow.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaigns/Campaign.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/WorldScript.h"
#include "citylife/WalkerScript.h"

class LocalBuilding;

namespace cl {

// ---- Calendar ----
inline int32_t totalMonths() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }
inline int32_t currentMonth() { return TimeScript::r ? TimeScript::r->currentMonth : 1; }
inline std::string getMonthName(int32_t m) { return TimeScript::r ? TimeScript::r->getMonthName(m) : std::string(); }

// ---- Ledger ----
template <class I = InventoryScript>
int32_t treasury() {
    if constexpr (requires(I& i) { i.items.treasury; }) return I::r ? I::r->items.treasury : 0;
    else return 0;
}
template <class I = InventoryScript>
int32_t authority() {
    if constexpr (requires(I& i) { i.items.authority; }) return I::r ? I::r->items.authority : 0;
    else return 0;
}
template <class I = InventoryScript>
int32_t workerSupply() {
    if constexpr (requires(I& i) { i.items.workerSupply; }) return I::r ? I::r->items.workerSupply : 0;
    else return 0;
}
template <class I = InventoryScript>
int32_t workerDemand() {
    if constexpr (requires(I& i) { i.items.workerDemand; }) return I::r ? I::r->items.workerDemand : 0;
    else return 0;
}
template <class I = InventoryScript>
int32_t currentStockpile() {
    if constexpr (requires(I& i) { i.items.currentStockpile; }) return I::r ? I::r->items.currentStockpile : 0;
    else return 0;
}
template <class I = InventoryScript>
int32_t stockpileCapacity() {
    if constexpr (requires(I& i) { i.items.stockpileCapacity; }) return I::r ? I::r->items.stockpileCapacity : 0;
    else return 0;
}
// The stock of a good, or the treasury for "silver".
template <class I = InventoryScript>
int32_t checkItem(const std::string& good) {
    if constexpr (requires(I& i) { i.checkItem(good); }) return I::r ? I::r->checkItem(good) : 0;
    else return 0;
}
template <class I = InventoryScript>
int32_t getResourceVal(const std::string& good) {
    if constexpr (requires(I& i) { i.items.getResourceVal(good); }) return I::r ? I::r->items.getResourceVal(good) : 0;
    else return 0;
}
template <class I = InventoryScript>
void changeTreasury(int32_t n, bool ui = true) {
    if constexpr (requires(I& i) { i.changeTreasury(n, ui); }) if (I::r) I::r->changeTreasury(n, ui);
}
// Authority moves in signed 8-bit steps; larger amounts go in parts so none is lost.
template <class I = InventoryScript>
void changeAuthority(int32_t n, bool ui = true) {
    if constexpr (requires(I& i) { i.changeAuthority(n, ui); }) {
        if (!I::r) return;
        while (n != 0) {
            int32_t part = n > 127 ? 127 : (n < -128 ? -128 : n);
            I::r->changeAuthority(part, ui);
            n -= part;
        }
    }
}
template <class I = InventoryScript>
void changeStockpile(const std::string& type, int32_t n, bool ui = true) {
    if constexpr (requires(I& i) { i.changeStockpile(type, n, ui); }) if (I::r) I::r->changeStockpile(type, n, ui);
}
template <class I = InventoryScript>
void changeCurrentArmySize(int32_t n, bool ui, bool limit) {
    if constexpr (requires(I& i) { i.changeCurrentArmySize(n, ui, limit); })
        if (I::r) I::r->changeCurrentArmySize(n, ui, limit);
}
template <class I = InventoryScript>
uint8_t largestPossible(uint8_t amount, bool army) {
    if constexpr (requires(I& i) { i.largestPossible(amount, army); }) return I::r ? I::r->largestPossible(amount, army) : 0;
    else return 0;
}
template <class I = InventoryScript>
void updateAllValueUIs() {
    if constexpr (requires(I& i) { i.updateAllValueUIs(); }) if (I::r) I::r->updateAllValueUIs();
}
template <class I = InventoryScript>
void updateCitizenUI() {
    if constexpr (requires(I& i) { i.updateCitizenUI(); }) if (I::r) I::r->updateCitizenUI();
}
template <class I = InventoryScript>
void updateBuildingUI() {
    if constexpr (requires(I& i) { i.updateBuildingUI(); }) if (I::r) I::r->updateBuildingUI();
}

// ---- Notices and popups ----
template <class U = UIScript>
void infoBox(const std::string& text, int32_t x = 0, int32_t y = 0) {
    if constexpr (requires(U& u) { u.infoBox(text, x, y); }) {
        if (U::r) {
            U::r->infoBox(text, x, y);
            return;
        }
    }
    eng::Json j = eng::Json::object();
    j.set("notice", "infoBox");
    j.set("text", text);
    if (eng::Engine::r) eng::Engine::r->notice(j);
}
template <class U = UIScript>
void message(const std::string& title, const std::string& text, int32_t indicator, const std::string& effect) {
    if constexpr (requires(U& u) { u.message(title, text, indicator, effect); }) {
        if (U::r) {
            U::r->message(title, text, indicator, effect);
            return;
        }
    }
    eng::Json j = eng::Json::object();
    j.set("notice", "message");
    j.set("title", title);
    j.set("text", text);
    j.set("indicator", indicator);
    j.set("effect", effect);
    if (eng::Engine::r) eng::Engine::r->notice(j);
}
template <class U = UIScript>
void invChange(const std::string& ta, int32_t a, bool ba, const std::string& tb, int32_t b, bool bb) {
    if constexpr (requires(U& u) { u.invChange(ta, a, ba, tb, b, bb); }) if (U::r) U::r->invChange(ta, a, ba, tb, b, bb);
}
template <class U = UIScript>
void newCollectPop(const std::shared_ptr<LocalBuilding>& lb) {
    if constexpr (requires(U& u) { u.newCollectPop(lb); }) if (U::r) U::r->newCollectPop(lb);
}
template <class U = UIScript>
void removeCollectPop(const std::shared_ptr<LocalBuilding>& lb) {
    if constexpr (requires(U& u) { u.removeCollectPop(lb); }) if (U::r) U::r->removeCollectPop(lb);
}
template <class U = UIScript>
void newAlertPop(const std::shared_ptr<LocalBuilding>& lb) {
    if constexpr (requires(U& u) { u.newAlertPop(lb); }) if (U::r) U::r->newAlertPop(lb);
}
template <class U = UIScript>
void removeAlertPop(const std::shared_ptr<LocalBuilding>& lb) {
    if constexpr (requires(U& u) { u.removeAlertPop(lb); }) if (U::r) U::r->removeAlertPop(lb);
}
// Inline icon markup of a word: a good, "silver", "soldier" or "authority".
template <class U = UIScript>
std::string getTxtSprite(const std::string& word) {
    if constexpr (requires(U& u) { u.getTxtSprite(word); }) {
        if (U::r) return U::r->getTxtSprite(word);
    }
    static const char* names[] = {"food", "wool", "oil", "lumber", "marble", "bronze", "weapon", "sculpture",
                                  "silver", "soldier", "authority"};
    for (int k = 0; k < 11; ++k)
        if (word == names[k]) return "<sprite=" + std::to_string(k) + ">";
    return "";
}

// ---- Colour tags (the palette's rich-text tags; Colours.cpp) ----
std::string lightGreyTxt();
std::string mediumGreyTxt();
std::string standardGreyTxt();
std::string goodGreenTxt();
std::string badRedTxt();
std::string redWarningTxt();

// ---- Sound cues ----
#define CL_CUE(name)                                                  \
    template <class S = SoundScript>                                  \
    void name() {                                                     \
        if constexpr (requires(S& s) { s.name(); }) if (S::r) S::r->name(); \
    }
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
CL_CUE(stopEarthQuake)
#undef CL_CUE

// ---- Game flow, campaign, tutorial ----
template <class G = GlobalScript>
void save() {
    if constexpr (requires(G& g) { g.save(0); }) if (G::r) G::r->save(0);
}
template <class G = GlobalScript>
void checkgoals() {
    if constexpr (requires(G& g) { g.checkgoals(); }) if (G::r) G::r->checkgoals();
}
template <class G = GlobalScript>
bool freeMode() {
    if constexpr (requires(G& g) { bool(g.freeMode); }) return G::r && G::r->freeMode;
    else return false;
}
template <class G = GlobalScript>
int32_t epStartMonth() {
    if constexpr (requires(G& g) { g.currentEpisode().epStartMonth; })
        return G::r ? G::r->currentEpisode().epStartMonth : 0;
    else return 0;
}
template <class T = TutorialScript>
bool tutorialActive() {
    if constexpr (requires(T& t) { bool(t.tutorialActive); }) return T::r && T::r->tutorialActive;
    else return false;
}
// The world's cities (the player's own included), or null while there is no campaign.
template <class G = GlobalScript>
std::vector<City>* cities() {
    if constexpr (requires(G& g) { g.currentCampaign.cities; }) {
        if (!G::r) return nullptr;
        return &G::r->currentCampaign.cities;
    } else {
        return nullptr;
    }
}
template <class W = WorldScript>
void changeOpinion(int32_t city, int32_t amount) {
    if constexpr (requires(W& w) { w.changeOpinion(city, amount); }) {
        if (W::r) W::r->changeOpinion(city, amount);
    } else if (auto* cs = cities(); cs && city >= 0 && city < int32_t(cs->size())) {
        int v = (*cs)[size_t(city)].opinion + amount;
        (*cs)[size_t(city)].opinion = int8_t(v < -10 ? -10 : (v > 10 ? 10 : v));
    }
}
template <class C = CameraScript>
void setCameraShake(int32_t n) {
    if constexpr (requires(C& c) { c.cameraShake = n; }) if (C::r) C::r->cameraShake = n;
}
template <class W = WalkerScript>
void newWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if constexpr (requires(W& w) { w.newWalker(lb); }) if (W::r) W::r->newWalker(lb);
}
template <class W = WalkerScript>
void removeWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if constexpr (requires(W& w) { w.removeWalker(lb); }) if (W::r) W::r->removeWalker(lb);
}

}  // namespace cl
