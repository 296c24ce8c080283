#include "citylife/WalkerScript.h"

WalkerScript* WalkerScript::r = nullptr;

WalkerScript::WalkerScript() { r = this; }
WalkerScript::~WalkerScript() {
    if (r == this) r = nullptr;
}

void WalkerScript::start() {}

void WalkerScript::registerConsole(eng::Registry& reg) { (void)reg; }

void WalkerScript::yearlyEvents() {}
