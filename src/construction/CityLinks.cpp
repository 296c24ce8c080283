#include "construction/CityLinks.h"

#include <algorithm>

#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"

namespace links {

int32_t totalMonths() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }
bool freeMode() { return GlobalScript::r && GlobalScript::r->freeMode; }
bool canHaveFarms() { return !GlobalScript::r || GlobalScript::r->currentEpisode().canHaveFarms; }
void save() {
    if (GlobalScript::r) GlobalScript::r->queueSave(0);
}
void checkGoals() {
    if (GlobalScript::r) GlobalScript::r->checkgoals();
}

namespace {
InventoryScript* inv() { return InventoryScript::r; }
}  // namespace

int32_t treasury() { return inv() ? inv()->items.treasury : 0; }
int32_t stock(const std::string& good) { return inv() ? inv()->checkItem(good) : 0; }
void changeTreasury(int32_t amount) {
    if (inv()) inv()->changeTreasury(amount, true);
}
void changeStockpile(const std::string& good, int32_t amount) {
    if (inv()) inv()->changeStockpile(good, amount, true);
}
int32_t largestPossible(int32_t amount) {
    if (!inv()) return amount;
    return inv()->largestPossible(static_cast<uint8_t>(std::clamp(amount, 0, 255)), false);
}
void changeAuthority(int32_t amount) {
    if (inv()) inv()->changeAuthority(amount, true);
}
void changeCurrentArmySize(int32_t amount) {
    if (inv()) inv()->changeCurrentArmySize(amount, true, true);
}
void changeStockpileCap(int32_t amount) {
    if (inv()) inv()->changeStockpileCap(amount, true);
}
void changeWorkerSupply(int32_t amount) {
    if (inv()) inv()->changeWorkerSupply(amount, true);
}
void changeWorkerDemand(int32_t amount) {
    if (inv()) inv()->changeWorkerDemand(amount, true);
}
void changeMaxArmySize(int32_t amount) {
    if (inv()) inv()->changeMaxArmySize(amount, true);
}
void updateBuildingUI() {
    if (!inv()) return;
    inv()->updateBuildingUI();
    inv()->updateCitizenUI();
}

void infoBox(const std::string& text) {
    if (UIScript::r) UIScript::r->infoBox(text);
}
void removeBldPops(const std::shared_ptr<LocalBuilding>& lb) {
    if (!UIScript::r || !lb) return;
    UIScript::r->removeCollectPop(lb);
    UIScript::r->removeAlertPop(lb);
}
void newCollectPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (UIScript::r) UIScript::r->newCollectPop(lb);
}
std::string txtSprite(const std::string& word) { return UIScript::r ? UIScript::r->getTxtSprite(word) : ""; }
std::string goodGreenTxt() { return StandardColors::r ? StandardColors::r->goodGreenTxt : ""; }
std::string badRedTxt() { return StandardColors::r ? StandardColors::r->badRedTxt : ""; }
std::string lightGreyTxt() { return StandardColors::r ? StandardColors::r->lightGreyTxt : ""; }
bool overUI() {
    // Only a real pointer can lie on the interface; a console tap has none.
    if (!UIScript::r || !eng::Engine::r) return false;
    const eng::Input& in = eng::Engine::r->input;
    if (!in.touches.empty()) return UIScript::r->overUI(in.touches[0].x, in.touches[0].y);
    if (in.mouseButton[0] || in.mouseUpThisFrame[0]) return UIScript::r->overUI(in.mouseX, in.mouseY);
    return false;
}

void playBldPlacement() {
    if (SoundScript::r) SoundScript::r->playBldPlacement();
}
void playDemolish() {
    if (SoundScript::r) SoundScript::r->playDemolish();
}
void playClearRubble() {
    if (SoundScript::r) SoundScript::r->playClearRubble();
}
void playClosePanel() {
    if (SoundScript::r) SoundScript::r->playClosePanel();
}
void playBldSelection(const std::shared_ptr<LocalBuilding>& lb) {
    if (SoundScript::r) SoundScript::r->playBldSelection(lb);
}
void stopEarthquake() {}

bool cameraCenter(float& x, float& z) {
    if (!CameraScript::r) return false;
    const eng::Vec3 c = CameraScript::r->viewCenter();
    x = c.x;
    z = c.z;
    return true;
}
bool setCameraCenter(float x, float z) {
    if (!CameraScript::r) return false;
    CameraScript::r->setViewCenter(x, z);
    return true;
}
void setBuildSlow(float f) {
    if (CameraScript::r) CameraScript::r->buildSlow = f;
}
void setDontMove(bool on) {
    if (CameraScript::r) CameraScript::r->dontMove = on;
}
void shakeCamera(int count) {
    if (CameraScript::r) CameraScript::r->cameraShake = count;
}

bool tutorialActive() { return TutorialScript::r && TutorialScript::r->tutorialActive; }
int32_t tutorialStep() { return TutorialScript::r ? TutorialScript::r->currentStep : 0; }
int32_t tutorialIndStep() { return TutorialScript::r ? TutorialScript::r->indStep : -1; }
void listen(int32_t indStep) {
    if (TutorialScript::r) TutorialScript::r->listen(indStep);
}
void clearInds() {
    if (TutorialScript::r) TutorialScript::r->clearInds();
}

void newWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (WalkerScript::r) WalkerScript::r->newWalker(lb);
}
void removeWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (WalkerScript::r) WalkerScript::r->removeWalker(lb);
}

namespace {
City* cityAt(int c) {
    if (!GlobalScript::r) return nullptr;
    auto& cities = GlobalScript::r->currentCampaign.cities;
    if (c < 0 || c >= static_cast<int>(cities.size())) return nullptr;
    return &cities[static_cast<size_t>(c)];
}
}  // namespace

void releaseTradeCity(int city, const std::shared_ptr<LocalBuilding>&) {
    if (City* c = cityAt(city)) {
        c->lb = nullptr;
        c->trading = false;
    }
}
void markTrading(int city, const std::shared_ptr<LocalBuilding>&) {
    if (City* c = cityAt(city)) c->trading = true;
}
void renewTradeVolume(int city) {
    if (City* c = cityAt(city)) c->remainingTradeVol = 12;
}
void forgetTradeStation(const std::shared_ptr<LocalBuilding>& lb) {
    if (!GlobalScript::r || !lb) return;
    for (City& c : GlobalScript::r->currentCampaign.cities)
        if (c.lb == lb) c.lb = nullptr;
}

}  // namespace links
