#pragma once
// The calls construction makes into the other managers, in one place: the ledger, notices,
// sounds, camera, clock, campaign, tutorial, walkers and the world's cities.
#include <cstdint>
#include <memory>
#include <string>

class LocalBuilding;

namespace links {

int32_t totalMonths();
bool freeMode();
bool canHaveFarms();
void save();
void checkGoals();

// Ledger.
int32_t treasury();
int32_t stock(const std::string& good);
void changeTreasury(int32_t amount);
void changeStockpile(const std::string& good, int32_t amount);
int32_t largestPossible(int32_t amount);  // what of `amount` still fits under the capacity
void changeAuthority(int32_t amount);
void changeCurrentArmySize(int32_t amount);  // limited to the army capacity
void changeStockpileCap(int32_t amount);
void changeWorkerSupply(int32_t amount);
void changeWorkerDemand(int32_t amount);
void changeMaxArmySize(int32_t amount);
void updateBuildingUI();

// Notices and popups.
void infoBox(const std::string& text);
void removeBldPops(const std::shared_ptr<LocalBuilding>& lb);  // collect and alert popups
void newCollectPop(const std::shared_ptr<LocalBuilding>& lb);
std::string txtSprite(const std::string& word);
std::string goodGreenTxt();
std::string badRedTxt();
std::string lightGreyTxt();
bool overUI();

// Sounds.
void playBldPlacement();
void playDemolish();
void playClearRubble();
void playClosePanel();
void playBldSelection(const std::shared_ptr<LocalBuilding>& lb);
void stopEarthquake();

// Camera.
bool cameraCenter(float& x, float& z);
bool setCameraCenter(float x, float z);
void setBuildSlow(float f);
void setDontMove(bool on);
void shakeCamera(int count);

// Tutorial.
bool tutorialActive();
int32_t tutorialStep();
int32_t tutorialIndStep();
void listen(int32_t indStep);
void clearInds();

// Walkers and world cities.
void newWalker(const std::shared_ptr<LocalBuilding>& lb);
void removeWalker(const std::shared_ptr<LocalBuilding>& lb);
// The city a trade station trades with: forget the station (lb null, trading false).
void releaseTradeCity(int city, const std::shared_ptr<LocalBuilding>& lb);
void markTrading(int city, const std::shared_ptr<LocalBuilding>& lb);
void renewTradeVolume(int city);
// Drops the record from every city's lb.
void forgetTradeStation(const std::shared_ptr<LocalBuilding>& lb);

}  // namespace links
