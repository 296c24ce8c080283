#pragma once
// The few things construction asks of its neighbours that take more than one call: everything
// else calls the manager through X::r directly.
#include <cstdint>
#include <memory>

class LocalBuilding;

namespace links {

bool canHaveFarms();                      // the episode allows farms (true outside a campaign)
int32_t largestPossible(int32_t amount);  // what of `amount` still fits under the capacity
void updateBuildingUI();                  // the building and citizen counts of the top bar
void removeBldPops(const std::shared_ptr<LocalBuilding>& lb);  // its collect and alert popups
bool overUI();  // the pointer of this frame lies on the interface (a console tap never does)

// The camera's view centre; false when there is no camera.
bool cameraCenter(float& x, float& z);
bool setCameraCenter(float x, float z);

// A trade station and its partner city.
void releaseTradeCity(int city, const std::shared_ptr<LocalBuilding>& lb);
void markTrading(int city, const std::shared_ptr<LocalBuilding>& lb);
void renewTradeVolume(int city);
void forgetTradeStation(const std::shared_ptr<LocalBuilding>& lb);

}  // namespace links
