#include "citylife/WalkerScript.h"

#include "construction/Building.h"

WalkerScript* WalkerScript::r = nullptr;

WalkerScript::WalkerScript() { r = this; }
WalkerScript::~WalkerScript() {
    if (r == this) r = nullptr;
}

void WalkerScript::start() {}

void WalkerScript::registerConsole(eng::Registry& reg) { (void)reg; }

void WalkerScript::newWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (lb) newWalkerAt(lb->id, lb->accessX, lb->accessZ, lb->yPos);
}
void WalkerScript::newWalkerAt(const std::string&, int, int, float) {}
void WalkerScript::removeWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (lb) removeWalkerOf(lb->id);
}
void WalkerScript::removeWalkerOf(const std::string&) {}
void WalkerScript::destroyWalker(size_t) {}
void WalkerScript::removeAllWalkers() {}
void WalkerScript::loadShips() {}
void WalkerScript::yearlyEvents() {}
bool WalkerScript::newDestination(size_t) { return false; }
void WalkerScript::moveIndex(int, int) {}
void WalkerScript::moveStep(double) {}
eng::Json WalkerScript::toJson() const { return eng::Json::object(); }
