#include "construction/Building.h"
#include "construction/ConstructionScript.h"

void ConstructionScript::openTradeRoutesPanel() {}
void ConstructionScript::updateTradeRoutesPanel() {}
void ConstructionScript::selectTradeCity(int32_t) {}
void ConstructionScript::openSmallTradePanel() {}
void ConstructionScript::updateSmallTradePanel() {}
void ConstructionScript::updateTradeVolSlider() {}
void ConstructionScript::buySell2(int32_t) {}
void ConstructionScript::callTrader() {}
std::string ConstructionScript::tradeStationTxt() { return {}; }
int32_t ConstructionScript::getAvailTradeCities() { return 0; }
void ConstructionScript::updateTradeRoutes() {}
int32_t ConstructionScript::tradeBuyPrice(const std::string&) const { return 0; }
