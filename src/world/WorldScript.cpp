#include "world/WorldScript.h"

WorldScript* WorldScript::r = nullptr;

WorldScript::WorldScript() { r = this; }
WorldScript::~WorldScript() {
    if (r == this) r = nullptr;
}

void WorldScript::start() {}

void WorldScript::registerConsole(eng::Registry& reg) { (void)reg; }

void WorldScript::midMonthlyEvents() {}
void WorldScript::monthlyEvents() {}
void WorldScript::quarterlyEvents() {}
void WorldScript::yearlyEvents() {}
