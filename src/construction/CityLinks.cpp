#include "construction/CityLinks.h"

#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
// StandardColors.h: its Color32 clashes with the grid's until one of them is renamed
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"

namespace links {

int32_t totalMonths() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }
bool freeMode() { return GlobalScript::r && GlobalScript::r->freeMode; }
bool canHaveFarms() { return !GlobalScript::r || GlobalScript::r->currentEpisode().canHaveFarms; }
void save() {
    if (GlobalScript::r) GlobalScript::r->save(0);
}
void checkGoals() {
    if (GlobalScript::r) GlobalScript::r->checkgoals();
}

int32_t treasury() { return 0; }
int32_t stock(const std::string&) { return 0; }
void changeTreasury(int32_t) {}
void changeStockpile(const std::string&, int32_t) {}
int32_t largestPossible(int32_t amount) { return amount; }
void changeAuthority(int32_t) {}
void changeCurrentArmySize(int32_t) {}
void changeStockpileCap(int32_t) {}
void changeWorkerSupply(int32_t) {}
void changeWorkerDemand(int32_t) {}
void changeMaxArmySize(int32_t) {}
void updateBuildingUI() {}

void infoBox(const std::string& text) {
    eng::Json j = eng::Json::object();
    j.set("notice", "infoBox");
    j.set("text", text);
    if (eng::Engine::r) eng::Engine::r->notice(j);
}
void removeBldPops(const std::string&) {}
void newCollectPop(const std::shared_ptr<LocalBuilding>&) {}
std::string txtSprite(const std::string& word) {
    static const char* names[] = {"food", "wool", "oil", "lumber", "marble", "bronze", "weapon", "sculpture", "silver"};
    for (int i = 0; i < 9; ++i)
        if (word == names[i]) return "<sprite=" + std::to_string(i) + ">";
    return "";
}
std::string goodGreenTxt() { return "<color=#188A11>"; }
std::string badRedTxt() { return "<color=#BF2623>"; }
std::string lightGreyTxt() { return "<color=#B4B4B4>"; }
bool overUI() { return false; }

void playBldPlacement() {}
void playDemolish() {}
void playClearRubble() {}
void playClosePanel() {}
void playBldSelection(int) {}
void stopEarthquake() {}

bool cameraCenter(float&, float&) { return false; }
bool setCameraCenter(float, float) { return false; }
void setBuildSlow(float) {}
void setDontMove(bool) {}
void shakeCamera(int) {}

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
