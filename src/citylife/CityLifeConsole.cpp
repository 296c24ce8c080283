#include "construction/Building.h"
#include "construction/ConstructionScript.h"

void ConstructionScript::registerCityLifeConsole(eng::Registry&) {}
void ConstructionScript::startCityLife() {}
eng::Json ConstructionScript::cityLifeFields() const { return eng::Json::object(); }
