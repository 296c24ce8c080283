// Trade stations: binding a station to a partner city and trading one unit at a time.
#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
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
#include "world/WorldScript.h"

namespace {
using Lb = std::shared_ptr<LocalBuilding>;

// Colours are packed red, green, blue, alpha, one byte each: 0xD1 is 209, and 209 / 255 is about
// 0.82, with the final FF fully opaque.
constexpr uint32_t kCannotTradeTint = 0xD1D1D1FF;  // (0.82, 0.82, 0.82)
constexpr uint32_t kTradingTint = 0x969696FF;      // the palette's light grey

// Also turns away an empty name, so a slot in which the city deals in nothing stops buySell2
// before stock or silver is touched.
bool isGood(const std::string& g) {
    for (const char* n : {"food", "wool", "oil", "lumber", "marble", "bronze", "weapon", "sculpture"})
        if (g == n) return true;
    return false;
}

// Panel entries carry two-digit names, so single digits are padded: 3 gives "city03" and 12 gives
// "city12". The same string addresses both the button and the image of a city.
std::string cityEntry(size_t c) { return (c < 10 ? "city0" : "city") + std::to_string(c); }
}  // namespace

// Without advisor 2, buying costs 2 more than the good's value, while buySell2 sells at the plain
// value. A good worth 5 then costs 7 and sells for 5; with the advisor both are 5.
int32_t ConstructionScript::tradeBuyPrice(const std::string& good) const {
    return InventoryScript::r->items.getResourceVal(good) + (advisorHired(2) ? 0 : 2);
}

// Resolves the station's stored index on each call. The value 99 stands for "no partner", and an
// index past the end of the list gives null as well, so callers need only one check. The result
// points into the campaign's city list, so look it up again rather than keep it.
City* ConstructionScript::tradePartnerOf(const std::shared_ptr<LocalBuilding>& lb) const {
    if (!lb || lb->tradeCity == 99) return nullptr;
    auto* cs = &GlobalScript::r->currentCampaign.cities;
    if (!cs || lb->tradeCity >= cs->size()) return nullptr;
    return &(*cs)[lb->tradeCity];
}

// Gate for the player's trade actions: the selection must be a finished trade station that is not
// in ruins. currentPlaced() is tested first, ahead of the reads through currentLb.
bool ConstructionScript::stationSelected() const {
    return currentPlaced() && currentLb->type == BldType::tradeStation && currentLb->constCompleted &&
           !currentLb->ruins;
}

void ConstructionScript::openTradeRoutesPanel() {
    if (!stationSelected()) return;
    // A partner chosen in month 10 blocks the panel while 16 > totalMonths, so through month 15;
    // it opens again in month 16.
    if (currentLb->lastTradePartnerSelection + 6 > TimeScript::r->totalMonths)
        return UIScript::r->infoBox("On cooldown!");
    closeSpecialPanels();
    eng::Engine::r->ui.show("tradeRoutesPanel");
    updateTradeRoutesPanel();
}

void ConstructionScript::refreshTradePanels() {
    updateBldPanels();
    updateTradeRoutesPanel();
}

void ConstructionScript::updateTradeRoutesPanel() {
    eng::UiPanel& p = eng::Engine::r->ui.panel("tradeRoutesPanel");
    // The null test matters here because, unlike openTradeRoutesPanel, this refresh does not check
    // the selection first.
    p.label("title").text =
        currentLb && currentLb->tradeCity != 99 ? "Change trade partner" : "Select a trade partner";
    auto* cs = &GlobalScript::r->currentCampaign.cities;
    if (!cs) return;
    for (size_t c = 0; c < cs->size(); ++c) {
        const City& city = (*cs)[c];
        eng::UiButton& b = p.button(cityEntry(c));
        b.visible = city.visable && city.status != 0;
        // The handler captures the index, not the City reference, so the city is looked up and
        // checked afresh in selectTradeCity when the button is clicked.
        b.onClick = [this, c] { selectTradeCity(int32_t(c)); };
        std::string t = city.name + "\n<size=30>";
        // S and B are seen from the city's side: what it sells is what the player can buy, and the
        // other way round.
        if (!city.sellTypeA.empty() || !city.sellTypeB.empty())
            t += "S " + UIScript::r->getTxtSprite(city.sellTypeA) + UIScript::r->getTxtSprite(city.sellTypeB);
        if (!city.buyTypeA.empty() || !city.buyTypeB.empty())
            t += "      B " + UIScript::r->getTxtSprite(city.buyTypeA) +
                 UIScript::r->getTxtSprite(city.buyTypeB);
        b.label = t;
        eng::UiImage& img = p.image(cityEntry(c));
        img.visible = b.visible;
        // Being unable to trade outranks already having a station, so a city with both conditions
        // gets the lighter tint. White leaves the picture's own colours unchanged.
        img.tint = !city.canTrade ? kCannotTradeTint : (city.trading ? kTradingTint : 0xFFFFFFFF);
    }
}

// Binds the selected station to city c. Every refusal comes before the first write, so a rejected
// choice leaves both cities and the station as they were. The cooldown is tested again because the
// panel's check ran only when it was opened.
void ConstructionScript::selectTradeCity(int32_t c) {
    if (!stationSelected()) return;
    auto* cs = &GlobalScript::r->currentCampaign.cities;
    if (!cs || c < 0 || c >= int32_t(cs->size())) return;
    const Lb lb = currentLb;
    const int32_t tm = TimeScript::r->totalMonths;
    if (lb->lastTradePartnerSelection + 6 > tm) return UIScript::r->infoBox("On cooldown!");
    City& city = (*cs)[size_t(c)];
    if (city.status == 0 || !city.visable) return;
    if (!city.canTrade) return UIScript::r->infoBox("Not trading!");
    if (city.trading) return UIScript::r->infoBox("Already has a trade station!");
    city.remainingTradeVol = 12;
    // The old partner has to be released before tradeCity is overwritten below, since
    // tradePartnerOf finds it through that field. Otherwise the old city would stay marked as
    // trading and refuse other stations.
    if (City* old = tradePartnerOf(lb)) {
        old->lb = nullptr;
        old->trading = false;
        old->remainingTradeVol = 12;
    }
    lb->lastTradePartnerSelection = tm;
    SoundScript::r->playButtonPress();
    // Station and city point at each other: tradeCity on one side, trading and lb on the other.
    // Change them together; updateTradeRoutes rebuilds the city's half from the station's.
    lb->tradeCity = uint8_t(c);
    lb->nextProduction = tm + 12;
    city.trading = true;
    city.lb = lb;
    displayBldPanel(lb);
    eng::Engine::r->ui.hide("tradeRoutesPanel");
    GlobalScript::r->queueSave(0);
}

void ConstructionScript::openSmallTradePanel() {
    eng::UiPanel& p = eng::Engine::r->ui.panel("smallTradePanel");
    for (int k = 0; k < 4; ++k)
        p.button(k < 2 ? "buy" + std::to_string(k) : "sell" + std::to_string(k - 2)).onClick = [this, k] {
            buySell2(k);
        };
    eng::Engine::r->ui.show("smallTradePanel");
    updateSmallTradePanel();
}

void ConstructionScript::updateSmallTradePanel() {
    eng::UiPanel& p = eng::Engine::r->ui.panel("smallTradePanel");
    // All four start hidden and only slots holding a good are shown again, so nothing remains from
    // a previously selected station.
    for (const char* b : {"buy0", "buy1", "sell0", "sell1"}) p.button(b).visible = false;
    const City* city = tradePartnerOf(currentLb);
    if (!city) {
        p.label("noPartner").visible = true;
        p.slider("volume").value = 0;
        p.label("volume").text = "";
        return;
    }
    p.label("noPartner").visible = false;
    updateTradeVolSlider();
    // This order must match the type cases in buySell2, or a button would show one good and trade
    // another.
    const std::string goods[4] = {city->sellTypeA, city->sellTypeB, city->buyTypeA, city->buyTypeB};
    for (int k = 0; k < 4; ++k) {
        if (goods[k].empty()) continue;
        eng::UiButton& b = p.button(k < 2 ? "buy" + std::to_string(k) : "sell" + std::to_string(k - 2));
        b.visible = true;
        if (k < 2)
            b.label = "Buy\n<size=38>" + UIScript::r->getTxtSprite(goods[k]) + "</size>\n" +
                      StandardColors::r->badRedTxt + "-" + std::to_string(tradeBuyPrice(goods[k])) +
                      " <size=28><sprite=8>";
        else
            b.label = "Sell\n<size=38>" + UIScript::r->getTxtSprite(goods[k]) + "</size>\n" +
                      StandardColors::r->goodGreenTxt + "+" +
                      std::to_string(InventoryScript::r->items.getResourceVal(goods[k])) +
                      " <size=28><sprite=8>";
    }
}

void ConstructionScript::updateTradeVolSlider() {
    eng::UiPanel& p = eng::Engine::r->ui.panel("smallTradePanel");
    const City* city = tradePartnerOf(currentLb);
    const int v = city ? city->remainingTradeVol : 0;
    p.slider("volume").min = 0;
    p.slider("volume").max = 12;
    p.slider("volume").value = float(v);
    p.label("volume").text = city ? std::to_string(v) + "  /  12" : "";
}

// Trades one unit. All checks run before stock and silver change, so a refused trade costs nothing
// and uses no volume.
void ConstructionScript::buySell2(int32_t type) {
    if (!stationSelected() || type < 0 || type > 3) return;
    const Lb lb = currentLb;
    // The partner may have been lost while the panel stayed open.
    City* city = tradePartnerOf(lb);
    if (!city) return;
    const std::string good = type == 0   ? city->sellTypeA
                             : type == 1 ? city->sellTypeB
                             : type == 2 ? city->buyTypeA
                                         : city->buyTypeB;
    if (!isGood(good)) return;
    if (city->remainingTradeVol == 0) return UIScript::r->infoBox("No trade capacity!");
    if (!lb->active) return UIScript::r->infoBox("Building not staffed!");
    if (type <= 1) {
        if (InventoryScript::r->items.currentStockpile >= InventoryScript::r->items.stockpileCapacity)
            return UIScript::r->infoBox("Not enough space!");
        const int32_t price = tradeBuyPrice(good);
        // Silver equal to the price is enough: a treasury of 7 pays a price of 7 and ends at 0.
        if (InventoryScript::r->items.treasury < price) return UIScript::r->infoBox("Not enough silver!");
        InventoryScript::r->changeStockpile(good, 1, true);
        InventoryScript::r->changeTreasury(-price, true);
    } else {
        if (InventoryScript::r->checkItem(good) <= 0) return UIScript::r->infoBox("Not enough resources!");
        InventoryScript::r->changeStockpile(good, -1, true);
        InventoryScript::r->changeTreasury(InventoryScript::r->items.getResourceVal(good), true);
    }
    SoundScript::r->playBuySell();
    --city->remainingTradeVol;
    // The unit that takes the volume from 1 to 0 brings up the button for calling a new trader,
    // without waiting for the building panel to be rebuilt.
    if (city->remainingTradeVol == 0)
        eng::Engine::r->ui.panel("bldPanel").button("callTrader").visible = true;
    updateTradeVolSlider();
    GlobalScript::r->checkgoals();
    GlobalScript::r->queueSave(0);
}

// Spends one authority to refill the partner's volume at once. The volume is set to 12, not
// increased by 12, so units left over are not carried on top, and the next regular trader moves to
// a full year from now.
void ConstructionScript::callTrader() {
    if (!stationSelected()) return;
    City* city = tradePartnerOf(currentLb);
    if (!city) return;
    if (InventoryScript::r->items.authority <= 0)
        return UIScript::r->infoBox("Not enough authority!", -120, -60);
    InventoryScript::r->changeAuthority(-1, true);
    currentLb->nextProduction = TimeScript::r->totalMonths + 12;
    city->remainingTradeVol = 12;
    displayBldPanel(currentLb);
}

std::string ConstructionScript::tradeStationTxt() {
    const City* city = tradePartnerOf(currentLb);
    if (!city) return "\n\nNo trade partner\nselected!";
    const int32_t tm = TimeScript::r->totalMonths;
    std::string w;
    if (!currentLb->active)
        w = "? - Building inactive";
    else {
        w = TimeScript::r->getMonthName(currentLb->nextProduction);
        // Only the month's name is shown, so a trader due in exactly 12 months would read like the
        // current month; "next" tells them apart.
        if (w == TimeScript::r->getMonthName(tm)) w = "next " + w;
    }
    std::string cooldown;
    // Months left of the same six-month wait: chosen in month 10 and read in month 13, 10 + 6 - 13
    // leaves 3. Zero or less shows no cooldown text.
    const int32_t n = currentLb->lastTradePartnerSelection + 6 - tm;
    if (n > 0) cooldown = std::to_string(n) + (n == 1 ? "  month cooldown" : "  months cooldown");
    return "\n\nTrade station for\n<b><size=32>" + city->name +
           "</size></b>\n\nNew trader coming in\n<b><size=32>" + w + "</b></size>\n\n\n" +
           StandardColors::r->mediumGreyTxt + cooldown;
}

int32_t ConstructionScript::getAvailTradeCities() {
    int32_t n = 0;
    if (auto* cs = &GlobalScript::r->currentCampaign.cities)
        for (const City& c : *cs)
            if (c.canTrade && c.visable && !c.lb) ++n;
    return n;
}

// Rebuilds the cities' links from the placed stations, whose tradeCity is the source. Clearing
// every city first frees those whose station is gone.
void ConstructionScript::updateTradeRoutes() {
    auto* cs = &GlobalScript::r->currentCampaign.cities;
    if (!cs) return;
    for (City& c : *cs) {
        c.lb = nullptr;
        c.trading = false;
    }
    for (const Lb& lb : placedLbs) {
        if (lb->tradeCity == 99) continue;
        if (lb->tradeCity < cs->size() && (*cs)[lb->tradeCity].canTrade) {
            (*cs)[lb->tradeCity].trading = true;
            (*cs)[lb->tradeCity].lb = lb;
        } else {
            // The city is out of range or no longer trades, so the station goes back to having no
            // partner. Its lastTradePartnerSelection stays, so a running cooldown still applies.
            lb->tradeCity = 99;
            lb->nextProduction = 0;
        }
    }
}
