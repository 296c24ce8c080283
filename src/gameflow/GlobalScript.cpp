#include "gameflow/GlobalScript.h"

GlobalScript* GlobalScript::r = nullptr;

GlobalScript::GlobalScript() { r = this; }
GlobalScript::~GlobalScript() {
    if (r == this) r = nullptr;
}

void GlobalScript::start() {}

void GlobalScript::registerConsole(eng::Registry& reg) { (void)reg; }

void GlobalScript::midMonthlyEvents() {}
void GlobalScript::monthlyEvents() {}
void GlobalScript::checkgoals() {}
void GlobalScript::save(int version) { (void)version; }
