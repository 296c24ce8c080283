#include "construction/ConstructionScript.h"

const char* ConstructionScript::catTitle(int) { return ""; }
Rgba ConstructionScript::catColor(int) { return {}; }
void ConstructionScript::setupMenu() {}
void ConstructionScript::openBldCatPanel() {}
void ConstructionScript::closeBldCatPanel(bool) {}
void ConstructionScript::openCat(int) {}
void ConstructionScript::selectBld(int) {}
void ConstructionScript::updateBuildReqs(int) {}
void ConstructionScript::bldInfoOnOff(bool) {}
void ConstructionScript::bldIconPop(int) {}
void ConstructionScript::resetBldIconPop() {}
void ConstructionScript::closeBldPanel() {}
void ConstructionScript::displayBldInd() {}
void ConstructionScript::normalizeBldMaterials() {}
void ConstructionScript::bldPressDown(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::bldPressUp(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::resourcePressDown(const std::string&) {}
void ConstructionScript::resourcePressUp(const std::string&) {}
