#include "construction/ConstructionScript.h"

#include "engine/Engine.h"

ConstructionScript* ConstructionScript::r = nullptr;

ConstructionScript::ConstructionScript() {
    r = this;
    // The catalogue and the counters exist before any other manager's start-up needs them.
    initialization();
}

ConstructionScript::~ConstructionScript() {
    if (r == this) r = nullptr;
}

void ConstructionScript::start() {
    setupMenu();
    ensureContainers();
    auto& scheduler = eng::Engine::r->scheduler;
    scheduler.onFixedStep([this] { fixedStep(); });
    scheduler.onFrame([this](double) { placementUpdate(); });
    // B opens the build menu, as corner button 2 does (not while a building is being placed).
    eng::Engine::r->input.onKey("B", [this] {
        if (!constructing) openBldCatPanel();
    });
    startCityLife();
}
