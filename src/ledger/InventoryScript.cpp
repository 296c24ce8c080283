#include "ledger/InventoryScript.h"

InventoryScript* InventoryScript::r = nullptr;

InventoryScript::InventoryScript() { r = this; }
InventoryScript::~InventoryScript() {
    if (r == this) r = nullptr;
}

void InventoryScript::start() {}

void InventoryScript::registerConsole(eng::Registry& reg) { (void)reg; }

void InventoryScript::control() {}
