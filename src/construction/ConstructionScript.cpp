#include "construction/ConstructionScript.h"

ConstructionScript* ConstructionScript::r = nullptr;

ConstructionScript::ConstructionScript() { r = this; }
ConstructionScript::~ConstructionScript() {
    if (r == this) r = nullptr;
}

void ConstructionScript::start() {}

void ConstructionScript::registerConsole(eng::Registry& reg) { (void)reg; }

