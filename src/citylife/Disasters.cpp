#include "construction/Building.h"
#include "construction/ConstructionScript.h"

void ConstructionScript::attemptFire() {}
void ConstructionScript::continueFire() {}
void ConstructionScript::startLocalFire(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::loadFire() {}
void ConstructionScript::attemptEarthQuake() {}
void ConstructionScript::earthQuakeStep() {}
bool ConstructionScript::neverCatchesFire(int type) { return type == 11 || type == 12 || type == 26 || type == 27; }
bool ConstructionScript::neverQuakes(int type) {
    return type == 11 || type == 12 || type == 23 || type == 26 || type == 27;
}
