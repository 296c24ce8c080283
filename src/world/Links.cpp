/*
 * Small free functions through which the world code reaches the other managers. Each looks up its
 * manager through a static pointer at the moment of the call. Many of them check that pointer and
 * fall back to a neutral value such as 0, false or white, while the interface and tutorial helpers
 * use it directly and need those managers to exist. Nothing is cached here, so results follow the
 * managers' current state.
 */
#include "world/Links.h"

#include <algorithm>

#include "battle/BattleScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutStep.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/ConflictData.h"

namespace wl {

const char* const standardGreyTxt = "<color=#646464>";
const char* const mediumGreyTxt = "<color=#7D7D7D>";
const char* const lightGreyTxt = "<color=#969696>";

namespace {
InventoryScript* inv() { return InventoryScript::r; }
ConstructionScript* cs() { return ConstructionScript::r; }
}  // namespace

int32_t month() { return TimeScript::r ? TimeScript::r->totalMonths : 0; }
// The manager takes a uint8_t, so the amount is clamped first: 300 is asked as 255 and -5 as 0
// instead of wrapping.
int largestPossible(int amount, bool army) {
    if (!inv()) return 0;
    return inv()->largestPossible(static_cast<uint8_t>(std::clamp(amount, 0, 255)), army);
}
uint32_t campaignColor() {
    if (!GlobalScript::r) return 0xFFFFFFFF;
    const std::vector<uint8_t>& c = GlobalScript::r->currentCampaign.campaignColor;
    if (c.size() < 3) return 0xFFFFFFFF;
    // Packs red, green, blue and full alpha from the top byte down: {255, 128, 0} becomes
    // 0xFF8000FF.
    return (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | 0xFFu;
}
// Returns a reference so that callers can also set the flag. Without a GlobalScript they write to
// a static that belongs to no campaign.
bool& gottenSilverHelp() {
    static bool none = false;
    return GlobalScript::r ? GlobalScript::r->currentCampaign.gottenSilverHelp : none;
}
bool& gottenAuthorityHelp() {
    static bool none = false;
    return GlobalScript::r ? GlobalScript::r->currentCampaign.gottenAuthorityHelp : none;
}
int32_t nrOfBlds(int kind) {
    if (!cs() || kind < 0 || kind >= static_cast<int>(cs()->nrOfBlds.size())) return 0;
    return cs()->nrOfBlds[static_cast<size_t>(kind)];
}
int32_t nrOfBldsCompl(int kind) {
    if (!cs() || kind < 0 || kind >= static_cast<int>(cs()->nrOfBldsCompl.size())) return 0;
    return cs()->nrOfBldsCompl[static_cast<size_t>(kind)];
}
bool advisorPositionOpen() {
    if (!cs()) return false;
    const auto& h = cs()->hiredAdvisors;
    // 99 marks an empty advisor seat. Completed kinds 4, 26 and 27 open the first one, two and
    // three seats: with seats {5, 99, 99}, kind 4 alone gives false, kind 26 gives true.
    auto vacant = [&](size_t k) { return h[k] == 99; };
    if (nrOfBldsCompl(4) > 0 && vacant(0)) return true;
    if (nrOfBldsCompl(26) > 0 && (vacant(0) || vacant(1))) return true;
    if (nrOfBldsCompl(27) > 0 && (vacant(0) || vacant(1) || vacant(2))) return true;
    return false;
}
void cancelPlacement() {
    if (cs() && cs()->constructing) cs()->cancelBld();
}
bool buildMenuShown() { return eng::Engine::r->ui.shown("buildMenu"); }
bool tutorialHoldsWorldButton() {
    // Relies on the declared order of TutStep, and tradeStations itself still counts as held.
    return TutorialScript::r->tutorialActive && TutorialScript::r->currentStep <= TutStep::tradeStations;
}
bool detailsPanelShown() { return eng::Engine::r->ui.shown(InventoryScript::detailsPanelName); }
void showDetailsPanel(bool on) { eng::Engine::r->ui.show(InventoryScript::detailsPanelName, on); }

void hideCityInterface() {
    eng::UiModel& ui = eng::Engine::r->ui;
    ui.hide("bldPanel");
    ConstructionScript::r->closeSpecialPanels();
    UIScript::r->showCityInterface(false);
}
void dropStationCity(const std::shared_ptr<LocalBuilding>& lb) {
    // Clears the station's side only; the city's own lb pointer must be released separately.
    if (lb) lb->tradeCity = 99;
}
void refreshTradePanels() {
    if (!cs()) return;
    cs()->updateBldPanels();
    cs()->updateTradeRoutesPanel();
}
std::string buildingId(const std::shared_ptr<LocalBuilding>& lb) { return lb ? lb->id : ""; }

}  // namespace wl
