/*
 * Forwards small requests to the inventory, interface, camera and campaign through their shared
 * `r` pointers. Each function tests its pointer first, so without that object it does nothing or
 * returns a fallback. The trade functions reach their city through cityAt, except
 * forgetTradeStation, which searches the whole list.
 */
#include "construction/CityLinks.h"

#include <algorithm>

#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"

namespace links {
bool canHaveFarms() { return !GlobalScript::r || GlobalScript::r->currentEpisode().canHaveFarms; }

namespace {
InventoryScript* inv() { return InventoryScript::r; }
}  // namespace

// The amount is clamped before the cast, since 300 would otherwise wrap to 44; it is asked as 255,
// and a negative one as 0. Without an inventory the amount comes back unchanged.
int32_t largestPossible(int32_t amount) {
    if (!inv()) return amount;
    return inv()->largestPossible(static_cast<uint8_t>(std::clamp(amount, 0, 255)), false);
}
void updateBuildingUI() {
    if (!inv()) return;
    inv()->updateBuildingUI();
    inv()->updateCitizenUI();
}
void removeBldPops(const std::shared_ptr<LocalBuilding>& lb) {
    if (!UIScript::r || !lb) return;
    UIScript::r->removeCollectPop(lb);
    UIScript::r->removeAlertPop(lb);
}
bool overUI() {
    // Only a real pointer can lie on the interface; a console tap has none.
    if (!UIScript::r || !eng::Engine::r) return false;
    const eng::Input& in = eng::Engine::r->input;
    // A touch takes precedence over the mouse. The release frame counts too, because the button is
    // no longer held then.
    if (!in.touches.empty()) return UIScript::r->overUI(in.touches[0].x, in.touches[0].y);
    if (in.mouseButton[0] || in.mouseUpThisFrame[0]) return UIScript::r->overUI(in.mouseX, in.mouseY);
    return false;
}

// On false, x and z are left as they were.
bool cameraCenter(float& x, float& z) {
    if (!CameraScript::r) return false;
    const eng::Vec3 c = CameraScript::r->viewCenter();
    x = c.x;
    z = c.z;
    return true;
}
bool setCameraCenter(float x, float z) {
    if (!CameraScript::r) return false;
    CameraScript::r->setViewCenter(x, z);
    return true;
}

namespace {
// Null for an index outside the list, so callers need no range test of their own.
City* cityAt(int c) {
    if (!GlobalScript::r) return nullptr;
    auto& cities = GlobalScript::r->currentCampaign.cities;
    if (c < 0 || c >= static_cast<int>(cities.size())) return nullptr;
    return &cities[static_cast<size_t>(c)];
}
}  // namespace

void releaseTradeCity(int city, const std::shared_ptr<LocalBuilding>&) {
    if (City* c = cityAt(city)) {
        c->lb = nullptr;
        c->trading = false;
    }
}
void markTrading(int city, const std::shared_ptr<LocalBuilding>&) {
    if (City* c = cityAt(city)) c->trading = true;
}
void renewTradeVolume(int city) {
    if (City* c = cityAt(city)) c->remainingTradeVol = 12;
}
// Compares by identity and clears only the link; unlike releaseTradeCity it leaves `trading` as it
// is.
void forgetTradeStation(const std::shared_ptr<LocalBuilding>& lb) {
    if (!GlobalScript::r || !lb) return;
    for (City& c : GlobalScript::r->currentCampaign.cities)
        if (c.lb == lb) c.lb = nullptr;
}

}  // namespace links
