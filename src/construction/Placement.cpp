#include "construction/ConstructionScript.h"

void ConstructionScript::initialization() {}
void ConstructionScript::build() {}
void ConstructionScript::instantiateBld(int) {}
void ConstructionScript::placementUpdate() {}
void ConstructionScript::rotateBld() {}
void ConstructionScript::confirmBld() {}
void ConstructionScript::cancelBld() {}
void ConstructionScript::endBuild() {}
void ConstructionScript::applyImmidiateBldEffects(const std::shared_ptr<LocalBuilding>&, bool) {}
#ifdef OIKIST_DEV
void ConstructionScript::finishAllConst() {}
#endif
void ConstructionScript::fixedStep() {}
void ConstructionScript::checkPlacement() {}
bool ConstructionScript::groundCheck() const { return false; }
bool ConstructionScript::resourceCheck() const { return false; }
std::string ConstructionScript::priceRefusal(int) const { return {}; }
void ConstructionScript::viewCenter(float& x, float& z) const { x = viewCenterX; z = viewCenterZ; }
void ConstructionScript::setViewCenter(float x, float z) { viewCenterX = x; viewCenterZ = z; }
void ConstructionScript::place(int, int, int, int) {}
