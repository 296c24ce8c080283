#include "construction/ConstructionScript.h"

void ConstructionScript::changeAccess(const std::shared_ptr<LocalBuilding>&, int8_t) {}
bool ConstructionScript::checkAccess(const std::shared_ptr<LocalBuilding>&, const std::string&) const { return false; }
void ConstructionScript::changeRoadVals(const std::shared_ptr<LocalBuilding>&, bool) {}
void ConstructionScript::makeRoads() {}
void ConstructionScript::displayZone(int, bool, bool) {}
void ConstructionScript::displayZoneLiveUpdate(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::clearZone() {}
int ConstructionScript::instZoneTile(int, int, const std::string&, bool) { return 0; }
void ConstructionScript::extendZoneTile(bool) {}
void ConstructionScript::updateAccessText() {}
void ConstructionScript::ensureContainers() {}
