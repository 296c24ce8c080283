#include "world/Links.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/TimeScript.h"
#include "world/City.h"
#include "world/ConflictData.h"

namespace wl {

const char* const standardGreyTxt = "<color=#646464>";
const char* const mediumGreyTxt = "<color=#7D7D7D>";
const char* const lightGreyTxt = "<color=#969696>";

int32_t month() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }

int32_t treasury() { return 0; }
int32_t authority() { return 0; }
int32_t checkItem(const std::string&) { return 0; }
void changeTreasury(int32_t) {}
void changeAuthority(int32_t) {}
void changeStockpile(const std::string&, int32_t) {}
int largestPossible(int amount, bool) { return amount; }
int32_t armySize() { return 0; }
void changeArmy(int32_t, bool) {}
int32_t resourceVal(const std::string&) { return 0; }
int32_t treasuryLowMonths() { return 0; }
int32_t authorityLowMonths() { return 0; }

void message(const std::string& title, const std::string& text, int32_t indicator, const std::string& effect) {
    eng::Json j = eng::Json::object();
    j.set("message", title);
    j.set("text", text);
    j.set("indicator", indicator);
    j.set("effect", effect);
    eng::Engine::r->notice(j);
}
void infoBox(const std::string& text, int32_t, int32_t) {
    eng::Json j = eng::Json::object();
    j.set("infoBox", text);
    eng::Engine::r->notice(j);
}
void announcement(const std::string& text) {
    eng::Json j = eng::Json::object();
    j.set("announcement", text);
    eng::Engine::r->notice(j);
}
std::string txtSprite(const std::string&) { return {}; }
std::string resourceSprite(const std::string& type) { return type; }
void cue(const std::string&) {}

void forcePause() {
    if (TimeScript::r) TimeScript::r->forcePause();
}
void returnPausePlay() {
    if (TimeScript::r) TimeScript::r->returnPausePlay();
}
void save() {}
void gameOver(int32_t) {}
void checkgoals() {}
std::vector<City>* campaignCities() { return nullptr; }
bool canBeAttacked() { return true; }
bool episodeNorthernBattle() { return false; }
uint32_t campaignColor() { return 0xFFFFFFFF; }
bool& gottenSilverHelp() {
    static bool b = false;
    return b;
}
bool& gottenAuthorityHelp() {
    static bool b = false;
    return b;
}

bool tutorialActive() { return false; }
int32_t tutorialStep() { return 0; }
void setMarbleGiftGiven() {}
bool marbleGiftGiven() { return false; }
void clearInds() {}
void inGameBattleExplain() {}

int32_t choosenGod() { return 99; }
int32_t nrOfBlds(const std::string&) { return 0; }
int32_t nrOfBldsCompl(const std::string&) { return 0; }
int32_t festivalHappiness() { return 0; }
bool advisorPositionOpen() { return false; }
void cancelPlacement() {}
void closeSpecialPanels() {}
bool detailsPanelShown() { return false; }
void showDetailsPanel(bool) {}
void hideCityInterface() {}
void dropStationCity(const std::shared_ptr<LocalBuilding>&) {}
void refreshTradePanels() {}
void refreshTradeSlider() {}

void setupBattle(ConflictData&) {}

}  // namespace wl
