#include "battle/BattleScript.h"

BattleScript* BattleScript::r = nullptr;

BattleScript::BattleScript() { r = this; }
BattleScript::~BattleScript() {
    if (r == this) r = nullptr;
}

void BattleScript::start() {}

void BattleScript::registerConsole(eng::Registry& reg) { (void)reg; }


