#include "construction/Building.h"
#include "construction/ConstructionScript.h"

void ConstructionScript::assignWorkers() {}
void ConstructionScript::openTakeWorkerPanel() {}
void ConstructionScript::updateTakeWorkerPanel() {}
void ConstructionScript::moveWorker(int32_t) {}
void ConstructionScript::rePrioritize(const std::shared_ptr<LocalBuilding>&, const std::shared_ptr<LocalBuilding>&) {}
void ConstructionScript::insertWorkerPrio(const std::vector<std::shared_ptr<LocalBuilding>>& lbs) { workerPrioList = lbs; }
