#include "battle/BattleScript.h"

#include "world/ConflictData.h"

BattleScript* BattleScript::r = nullptr;

BattleScript::BattleScript() { r = this; }
BattleScript::~BattleScript() {
    if (r == this) r = nullptr;
}

void BattleScript::start() {}
void BattleScript::registerConsole(eng::Registry& reg) { (void)reg; }
void BattleScript::setupBattle(ConflictData&) {}
void BattleScript::startBattle() {}
void BattleScript::playerResponse(const std::string&) {}
void BattleScript::flee(bool) {}
void BattleScript::startReturnFromBattle() {}
void BattleScript::returnFromBattle() {}
void BattleScript::battleLocationSwitch() {}
void BattleScript::startFade() {}
void BattleScript::tick() {}
void BattleScript::attack() {}
void BattleScript::moveSoldiers() {}
void BattleScript::moveSoldier(int32_t, int32_t, int32_t, int32_t, uint8_t, bool) {}
int BattleScript::findSoldier(int32_t, int32_t, int32_t) { return -1; }
void BattleScript::towerActions() {}
void BattleScript::setEnemyStance() {}
void BattleScript::randomizeButtons() {}
void BattleScript::feedback(bool) {}
void BattleScript::attackInter(bool) {}
void BattleScript::endBattle() {}
void BattleScript::fleeMovement(bool) {}
void BattleScript::stopAllAnim() {}
void BattleScript::updateSizeUI() {}
void BattleScript::battleInfoPanel(bool) {}
void BattleScript::soldierFalls(int, eng::Vec3, bool) {}
bool BattleScript::decide() { return false; }
uint8_t BattleScript::tile(int32_t, int32_t) const { return 0; }
eng::Json BattleScript::dumpFields() const { return eng::Json(); }
eng::Routine BattleScript::battleTurns() { co_return; }
eng::Routine BattleScript::fadeRoutine() { co_return; }
std::string BattleScript::placeName() const { return {}; }
void BattleScript::moveArrows() {}
void BattleScript::moveSoldierModels() {}
void BattleScript::ensureUi() {}
void BattleScript::createSoldierModel(Soldier&, uint8_t) {}
void BattleScript::removeSoldierModels() {}
void BattleScript::setAnim(const Soldier&, const std::string&, bool) {}
