#include "world/Links.h"

#include <algorithm>

#include "battle/BattleScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/ConflictData.h"

namespace wl {

const char* const standardGreyTxt = "<color=#646464>";
const char* const mediumGreyTxt = "<color=#7D7D7D>";
const char* const lightGreyTxt = "<color=#969696>";

namespace {
InventoryScript* inv() { return InventoryScript::r; }
ConstructionScript* cs() { return ConstructionScript::r; }
}  // namespace

int32_t month() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }

int32_t treasury() { return inv() ? inv()->items.treasury : 0; }
int32_t authority() { return inv() ? inv()->items.authority : 0; }
int32_t checkItem(const std::string& type) { return inv() ? inv()->checkItem(type) : 0; }
void changeTreasury(int32_t amount) {
    if (inv()) inv()->changeTreasury(amount, true);
}
void changeAuthority(int32_t amount) {
    if (inv()) inv()->changeAuthority(amount, true);
}
void changeStockpile(const std::string& type, int32_t amount) {
    if (inv()) inv()->changeStockpile(type, amount, true);
}
int largestPossible(int amount, bool army) {
    if (!inv()) return 0;
    return inv()->largestPossible(static_cast<uint8_t>(std::clamp(amount, 0, 255)), army);
}
int32_t armySize() { return inv() ? inv()->items.currentArmySize : 0; }
void changeArmy(int32_t amount, bool limit) {
    if (inv()) inv()->changeCurrentArmySize(amount, true, limit);
}
int32_t resourceVal(const std::string& type) { return inv() ? inv()->items.getResourceVal(type) : 0; }
int32_t treasuryLowMonths() { return inv() ? inv()->items.treasuryLowMonths : 0; }
int32_t authorityLowMonths() { return inv() ? inv()->items.authorityLowMonths : 0; }

void message(const std::string& title, const std::string& text, int32_t indicator,
             const std::string& effect) {
    if (UIScript::r) UIScript::r->message(title, text, indicator, effect);
}
void infoBox(const std::string& text, int32_t xAdj, int32_t yAdj) {
    if (UIScript::r) UIScript::r->infoBox(text, xAdj, yAdj);
}
void announcement(const std::string& text) {
    if (UIScript::r) UIScript::r->announcement(text);
}
std::string txtSprite(const std::string& type) { return UIScript::r ? UIScript::r->getTxtSprite(type) : ""; }
std::string resourceSprite(const std::string& type) {
    return UIScript::r ? UIScript::r->getResourceSprite(type) : "";
}
void cue(const std::string& name) {
    SoundScript* s = SoundScript::r;
    if (!s) return;
    if (name == "buySell")
        s->playBuySell();
    else if (name == "dispatch")
        s->playDispatch();
    else if (name == "beginBattle")
        s->playBeginBattle();
    else if (name == "defeat")
        s->playBattleLoose();
    else if (name == "button")
        s->playButtonPress();
    else if (name == "battleMusic")
        s->beginBattle();
    else if (name == "citySelect")
        s->playCitySelection();
    else
        eng::log("no sound cue " + name);
}

void forcePause() {
    if (TimeScript::r) TimeScript::r->forcePause();
}
void returnPausePlay() {
    if (TimeScript::r) TimeScript::r->returnPausePlay();
}
void save() {
    if (GlobalScript::r) GlobalScript::r->queueSave(0);
}
void gameOver(int32_t type) {
    if (GlobalScript::r) GlobalScript::r->gameOver(type);
}
void checkgoals() {
    if (GlobalScript::r) GlobalScript::r->checkgoals();
}
std::vector<City>* campaignCities() {
    return GlobalScript::r ? &GlobalScript::r->currentCampaign.cities : nullptr;
}
bool canBeAttacked() { return GlobalScript::r && GlobalScript::r->currentEpisode().canBeAttacked; }
bool episodeNorthernBattle() { return GlobalScript::r && GlobalScript::r->currentEpisode().northernBattle; }
uint32_t campaignColor() {
    if (!GlobalScript::r) return 0xFFFFFFFF;
    const std::vector<uint8_t>& c = GlobalScript::r->currentCampaign.campaignColor;
    if (c.size() < 3) return 0xFFFFFFFF;
    return (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | 0xFFu;
}
bool& gottenSilverHelp() {
    static bool none = false;
    return GlobalScript::r ? GlobalScript::r->currentCampaign.gottenSilverHelp : none;
}
bool& gottenAuthorityHelp() {
    static bool none = false;
    return GlobalScript::r ? GlobalScript::r->currentCampaign.gottenAuthorityHelp : none;
}

bool tutorialActive() { return TutorialScript::r && TutorialScript::r->tutorialActive; }
int32_t tutorialStep() { return TutorialScript::r ? TutorialScript::r->currentStep : 0; }
void setMarbleGiftGiven() {
    if (TutorialScript::r) TutorialScript::r->hasGottenMarbleGift = true;
}
bool marbleGiftGiven() { return TutorialScript::r && TutorialScript::r->hasGottenMarbleGift; }
void clearInds() {
    if (TutorialScript::r) TutorialScript::r->clearInds();
}
void inGameBattleExplain() {
    if (TutorialScript::r) TutorialScript::r->inGameBattleExplain();
}

int32_t choosenGod() { return cs() ? cs()->choosenGod : 99; }
int32_t nrOfBlds(int kind) {
    if (!cs() || kind < 0 || kind >= static_cast<int>(cs()->nrOfBlds.size())) return 0;
    return cs()->nrOfBlds[static_cast<size_t>(kind)];
}
int32_t nrOfBldsCompl(int kind) {
    if (!cs() || kind < 0 || kind >= static_cast<int>(cs()->nrOfBldsCompl.size())) return 0;
    return cs()->nrOfBldsCompl[static_cast<size_t>(kind)];
}
int32_t festivalHappiness() { return cs() ? cs()->festivalHappiness : 0; }
bool advisorPositionOpen() {
    if (!cs()) return false;
    const auto& h = cs()->hiredAdvisors;
    auto vacant = [&](size_t k) { return h[k] == 99; };
    if (nrOfBldsCompl(4) > 0 && vacant(0)) return true;
    if (nrOfBldsCompl(26) > 0 && (vacant(0) || vacant(1))) return true;
    if (nrOfBldsCompl(27) > 0 && (vacant(0) || vacant(1) || vacant(2))) return true;
    return false;
}
void cancelPlacement() {
    if (cs() && cs()->constructing) cs()->cancelBld();
}
void closeSpecialPanels() {
    if (cs()) cs()->closeSpecialPanels();
}
bool buildMenuShown() { return eng::Engine::r->ui.shown("buildMenu"); }
bool tutorialHoldsWorldButton() { return tutorialActive() && tutorialStep() <= 10; }
bool detailsPanelShown() { return eng::Engine::r->ui.shown(InventoryScript::detailsPanelName); }
void showDetailsPanel(bool on) { eng::Engine::r->ui.show(InventoryScript::detailsPanelName, on); }

template <class U = UIScript>
void showCityInterface(bool on) {
    if constexpr (requires(U & u) { u.showCityInterface(on); })
        if (U::r) U::r->showCityInterface(on);
}
void hideCityInterface() {
    eng::UiModel& ui = eng::Engine::r->ui;
    ui.hide("bldPanel");
    closeSpecialPanels();
    showCityInterface(false);
}
void dropStationCity(const std::shared_ptr<LocalBuilding>& lb) {
    if (lb) lb->tradeCity = 99;
}
void refreshTradePanels() {
    if (!cs()) return;
    cs()->updateBldPanels();
    cs()->updateTradeRoutesPanel();
}
void refreshTradeSlider() {
    if (cs()) cs()->updateTradeVolSlider();
}
std::string buildingId(const std::shared_ptr<LocalBuilding>& lb) { return lb ? lb->id : ""; }

void setupBattle(ConflictData& cd) {
    if (BattleScript::r) BattleScript::r->setupBattle(cd);
}

void startForeignFade() {
    if (BattleScript::r) BattleScript::r->startFade();
}

}  // namespace wl
