#include "world/WorldScript.h"

WorldScript* WorldScript::r = nullptr;
WorldScript::WorldScript() { r = this; }
WorldScript::~WorldScript() { if (r == this) r = nullptr; }
void WorldScript::start() {}
void WorldScript::registerConsole(eng::Registry& reg) { (void)reg; }
void WorldScript::createCities(std::vector<City>& array) { (void)array; }
void WorldScript::setWorldMap(const std::string& map) { (void)map; }
void WorldScript::monthlyEvents() {  }
void WorldScript::midMonthlyEvents() {  }
void WorldScript::quarterlyEvents() {  }
void WorldScript::yearlyEvents() {  }
void WorldScript::recurringCityStuff(City& c) { (void)c; }
void WorldScript::checkRequests(City& c) { (void)c; }
void WorldScript::meetRequest() {  }
void WorldScript::openCloseTrade(City& c) { (void)c; }
void WorldScript::milStrIncr(City& c) { (void)c; }
void WorldScript::checkRebellion(City& c) { (void)c; }
void WorldScript::checkTribute() {  }
void WorldScript::aiAggression() {  }
void WorldScript::changeOpinion(uint8_t city, int8_t amount) { (void)city;(void)amount; }
void WorldScript::changeMilStr(uint8_t city, int8_t amount) { (void)city;(void)amount; }
City* WorldScript::getPlayerCity() { return nullptr; }
int32_t WorldScript::getPlayerMilStr() { return 0; }
void WorldScript::cityOnOff(bool on, uint8_t city, bool showMessage) { (void)on;(void)city;(void)showMessage; }
City* WorldScript::cityAt(int nr) { (void)nr;return nullptr; }
void WorldScript::openInterraction(const std::string& kind) { (void)kind; }
void WorldScript::sendGiftInterraction(int32_t kind) { (void)kind; }
void WorldScript::demandInterraction(int32_t kind) { (void)kind; }
void WorldScript::addDipInter(const std::string& type) { (void)type; }
void WorldScript::checkWaitingInterractions() {  }
void WorldScript::aiAttackWarning(int32_t type, bool firstWarning) { (void)type;(void)firstWarning; }
float WorldScript::getDemandChance() { return 0; }
float WorldScript::getDemandChance(const City& c) { (void)c;return 0; }
void WorldScript::sendGift(uint8_t city, const std::string& type) { (void)city;(void)type; }
void WorldScript::demand(uint8_t city, const std::string& type) { (void)city;(void)type; }
void WorldScript::requestMetResponse(uint8_t city) { (void)city; }
void WorldScript::displayDispatchPanel(int32_t type) { (void)type; }
void WorldScript::getNrSoldiers() {  }
void WorldScript::dispatch() {  }
void WorldScript::cancelDispatch() {  }
void WorldScript::beforeBattle(bool testing) { (void)testing; }
void WorldScript::goToBattle() {  }
void WorldScript::surrender() {  }
void WorldScript::bribe() {  }
void WorldScript::handleBattleOutcome() {  }
void WorldScript::armyReturns() {  }
void WorldScript::customRaid(int32_t months, int32_t city) { (void)months;(void)city; }
int32_t WorldScript::getEnemySoldiers(uint8_t city, bool max, bool min) { (void)city;(void)max;(void)min;return 0; }
void WorldScript::resetConflict() {  }
void WorldScript::openWorld() {  }
void WorldScript::openCity() {  }
void WorldScript::openCityPanel(int32_t i) { (void)i; }
void WorldScript::pressCityIcon(int32_t i) { (void)i; }
void WorldScript::updateCityPanel(int32_t i) { (void)i; }
void WorldScript::open() {  }
void WorldScript::close() {  }
