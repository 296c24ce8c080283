#pragma once
// The few things the world and the events ask of the other managers, gathered in one place
// so that the world rules read the same whichever manager answers them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class City;
class ConflictData;
class LocalBuilding;

namespace wl {

// Calendar.
int32_t month();

// Ledger.
int32_t treasury();
int32_t authority();
int32_t checkItem(const std::string& type);
void changeTreasury(int32_t amount);
void changeAuthority(int32_t amount);
void changeStockpile(const std::string& type, int32_t amount);
int largestPossible(int amount, bool army);
int32_t armySize();
void changeArmy(int32_t amount, bool limit);
int32_t resourceVal(const std::string& type);
int32_t treasuryLowMonths();
int32_t authorityLowMonths();

// Messages.
void message(const std::string& title, const std::string& text, int32_t indicator, const std::string& effect);
void infoBox(const std::string& text, int32_t xAdj = 0, int32_t yAdj = 0);
void announcement(const std::string& text);
std::string txtSprite(const std::string& type);
std::string resourceSprite(const std::string& type);
extern const char* const standardGreyTxt;
extern const char* const mediumGreyTxt;
extern const char* const lightGreyTxt;
void cue(const std::string& name);

// Game flow and campaign.
void forcePause();
void returnPausePlay();
void save();
void gameOver(int32_t type);
void checkgoals();
std::vector<City>* campaignCities();  // the running campaign's array, or null
bool canBeAttacked();
bool episodeNorthernBattle();
uint32_t campaignColor();  // RGBA
bool& gottenSilverHelp();
bool& gottenAuthorityHelp();

// Tutorial.
bool tutorialActive();
int32_t tutorialStep();
void setMarbleGiftGiven();
bool marbleGiftGiven();
void clearInds();
void inGameBattleExplain();

// Buildings and the palace.
int32_t choosenGod();  // 0 Zeus, 99 none
// Building counts per catalogue kind (0 Shack, 4/26/27 palace levels 1-3, 11 Modest temple,
// 12 Grand temple, 22 Theatre).
int32_t nrOfBlds(int kind);
int32_t nrOfBldsCompl(int kind);
int32_t festivalHappiness();
// True when a completed palace offers an advisor position that is vacant.
bool advisorPositionOpen();
void cancelPlacement();
void closeSpecialPanels();
bool detailsPanelShown();
bool buildMenuShown();
// The tutorial has not reached the world map yet (its step 10 or below).
bool tutorialHoldsWorldButton();
void showDetailsPanel(bool on);
void hideCityInterface();
// A trade station loses its partner city.
void dropStationCity(const std::shared_ptr<LocalBuilding>& lb);
void refreshTradePanels();
std::string buildingId(const std::shared_ptr<LocalBuilding>& lb);  // empty when none
void refreshTradeSlider();

// Battle.
void setupBattle(ConflictData& cd);
// The full-screen fade that carries the view to the foreign battlefield.
void startForeignFade();

}  // namespace wl
