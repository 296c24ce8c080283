#include "construction/Building.h"
#include "construction/ConstructionScript.h"

void ConstructionScript::openPalacePanel() {}
void ConstructionScript::updatePalacePanel() {}
void ConstructionScript::upgradePalace() {}
void ConstructionScript::extraTax() {}
void ConstructionScript::openAdvisorPanel(int32_t) {}
void ConstructionScript::updateAdvisorPanel(int32_t) {}
void ConstructionScript::selectAdvisor(int32_t) {}
void ConstructionScript::confirmAdvisor() {}
void ConstructionScript::applyAdvisorEffect(int32_t, bool) {}
void ConstructionScript::reverseAdvisorEffect(int32_t) {}
void ConstructionScript::setAdvisorTexts() {}
void ConstructionScript::openTemplePanel() {}
void ConstructionScript::updateTemplePanel() {}
void ConstructionScript::openGodPanel() {}
void ConstructionScript::selectGod(int32_t) {}
void ConstructionScript::confirmGod(bool) {}
void ConstructionScript::applyGodEffect(int32_t, bool) {}
void ConstructionScript::reverseGodEffect(int32_t) {}
void ConstructionScript::setGodTexts() {}
void ConstructionScript::holdFestival() {}
void ConstructionScript::closeSpecialPanels() {}
void ConstructionScript::loadGodAndAdvisorEffects() {}
void ConstructionScript::modifyCooldowns(int32_t) {}
bool ConstructionScript::advisorHired(int32_t nr) const {
    for (uint8_t a : hiredAdvisors)
        if (a == nr) return true;
    return false;
}
int32_t ConstructionScript::festivalCooldownMonths() const { return choosenGod == 8 ? 12 : 24; }
int32_t ConstructionScript::festivalPrice() const {
    return choosenGod == 8 ? festivalCost * 7 / 10 : festivalCost;
}
