#include "construction/ConstructionScript.h"

void ConstructionScript::demolitionQuote(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::demolishBld() {}
void ConstructionScript::clearRubble() {}
void ConstructionScript::removeBuilding(const std::shared_ptr<LocalBuilding>&, bool) {}
void ConstructionScript::reverseImmidiateBldEffects(const std::shared_ptr<LocalBuilding>&, bool) {}
void ConstructionScript::removeABldRenderer(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::bldDestruction(const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::placeRubble(const std::shared_ptr<LocalBuilding>&, int) {}
void ConstructionScript::insertBlds(const std::vector<std::shared_ptr<LocalBuilding>>&) {}
int ConstructionScript::createBld(const std::shared_ptr<LocalBuilding>&) { return 0; }
void ConstructionScript::loadRuin(int, const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::resetValuesForNewCity() {}
void ConstructionScript::returnToCityValues() {}
int ConstructionScript::makeBldModel(const LocalBuilding&) { return 0; }
int ConstructionScript::rendererOf(const std::shared_ptr<LocalBuilding>&) const { return 0; }
