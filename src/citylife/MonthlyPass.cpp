#include "construction/Building.h"
#include "construction/ConstructionScript.h"

void ConstructionScript::dailyEvents() {}
void ConstructionScript::midMonthlyUpdates() {}
void ConstructionScript::monthlyUpdates() {}
void ConstructionScript::checkBuildings() {}
void ConstructionScript::checkHappiness(const std::shared_ptr<LocalBuilding>&, bool, bool) {}
void ConstructionScript::updateBldPops() {}
void ConstructionScript::onOffBld(const std::shared_ptr<LocalBuilding>&, bool) {}
void ConstructionScript::onOffBldVisuals(const std::shared_ptr<LocalBuilding>&, bool) {}
void ConstructionScript::quickGive(const std::string&, int32_t) {}
void ConstructionScript::collect(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::addProdMaterials() {}
void ConstructionScript::clearQue(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::clearQueButton() {}
void ConstructionScript::upDownGradeBld(int32_t) {}
void ConstructionScript::updateExtraTaxAmount() {}
void ConstructionScript::visualEffects() {}
void ConstructionScript::updateBldPanels() {}
bool ConstructionScript::householdNeeds(int type, const std::string& good) {
    if (good == "food") return isHousehold(type);
    if (good == "wool") return type == 1 || type == 2;
    if (good == "oil") return type == 2;
    return false;
}
