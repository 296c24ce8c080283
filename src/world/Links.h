#pragma once
// The few things the world and the events ask of their neighbours that take more than one
// call; everything else calls the manager through X::r directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class City;
class ConflictData;
class LocalBuilding;

namespace wl {

int largestPossible(int amount, bool army);  // what of `amount` the store or the army can take

extern const char* const standardGreyTxt;
extern const char* const mediumGreyTxt;
extern const char* const lightGreyTxt;

uint32_t campaignColor();  // RGBA
bool& gottenSilverHelp();
bool& gottenAuthorityHelp();

// Building counts per catalogue kind (BldType).
int32_t nrOfBlds(int kind);
int32_t nrOfBldsCompl(int kind);
// True when a completed palace offers an advisor position that is vacant.
bool advisorPositionOpen();
void cancelPlacement();
bool detailsPanelShown();
bool buildMenuShown();
// The tutorial has not reached the world map yet.
bool tutorialHoldsWorldButton();
void showDetailsPanel(bool on);
void hideCityInterface();
// A trade station loses its partner city.
void dropStationCity(const std::shared_ptr<LocalBuilding>& lb);
void refreshTradePanels();
std::string buildingId(const std::shared_ptr<LocalBuilding>& lb);  // empty when none

}  // namespace wl
