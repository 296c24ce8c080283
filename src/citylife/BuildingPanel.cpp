#include "construction/Building.h"
#include "construction/ConstructionScript.h"

void ConstructionScript::displayBldPanel(const std::shared_ptr<LocalBuilding>&) {}
std::string ConstructionScript::residentialTxt() { return {}; }
std::string ConstructionScript::prodTxt(bool) { return {}; }
std::string ConstructionScript::palaceTxt() { return {}; }
std::string ConstructionScript::templeTxt() { return {}; }
std::string ConstructionScript::abandonedTxt() { return {}; }
void ConstructionScript::displayResourcePanel(const std::string&) {}
