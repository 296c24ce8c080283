// Trade stations: choosing partners, prices, volume, staffing and lost partners.
#include "CityLifeFixture.h"

namespace citylifetest {

// Corinth is the full partner, Closed cannot trade and Argos sells a single good. The station has
// to be shown in its panel before a test starts, because choosing a partner acts on the building
// last displayed.
class CityLifeTrade : public CityLife {
  protected:
    Lb station;
    std::vector<City>& cities() { return GlobalScript::r->currentCampaign.cities; }
    void SetUp() override {
        CityLife::SetUp();
        // Starts from four default records, so goods and links left in the campaign cannot leak
        // into a test.
        cities().assign(4, City());
        const char* names[] = {"Home", "Corinth", "Closed", "Argos"};
        for (size_t c = 0; c < 4; ++c) {
            cities()[c].index = uint8_t(c);
            cities()[c].name = names[c];
            cities()[c].canTrade = c != 2;
            cities()[c].status = c == 0 ? 0 : 1;
        }
        cities()[1].sellTypeA = "marble";
        cities()[1].sellTypeB = "food";
        cities()[1].buyTypeA = "marble";
        cities()[1].buyTypeB = "wool";
        cities()[3].sellTypeA = "bronze";
        station = add(BldType::tradeStation, 30, 30);
        add(BldType::shack, 10, 10);
        // The shack supplies the worker, so staffing has to wait until both buildings stand.
        cs->assignWorkers();
        cs->displayBldPanel(station);
    }
    std::string said() {
        std::string s = g->out.str();
        g->out.str("");
        return s;
    }
};

// Offers 0 and 1 buy what the city sells, 2 and 3 sell what it buys. Marble costs 7 and brings 5;
// the Merchant cuts a purchase by 2, so the second one costs 5. Three deals take the volume from
// 12 to 9.
TEST_F(CityLifeTrade, PricesWithAndWithoutTheMerchant) {
    cs->selectTradeCity(1);
    ASSERT_EQ(station->tradeCity, 1);
    const int32_t t0 = items().treasury;
    cs->buySell2(0);
    EXPECT_EQ(items().treasury, t0 - 7);
    EXPECT_EQ(items().marbleStockpile, 1);
    cs->buySell2(2);
    EXPECT_EQ(items().treasury, t0 - 7 + 5);
    EXPECT_EQ(items().marbleStockpile, 0);
    // Written straight into the slot, which skips the price and the palace level that a hire
    // needs.
    cs->hiredAdvisors[1] = 2;
    cs->buySell2(0);
    EXPECT_EQ(items().treasury, t0 - 7 + 5 - 5);
    EXPECT_EQ(cities()[1].remainingTradeVol, 9);
    // Held by reference, so it shows the text written by the update that follows.
    const auto& b = eng::Engine::r->ui.panel("smallTradePanel").button("buy0");
    cs->updateSmallTradePanel();
    EXPECT_NE(b.label.find("-5 <size=28><sprite=8>"), std::string::npos) << b.label;
}

TEST_F(CityLifeTrade, VolumeLimitAndCallingATrader) {
    cs->selectTradeCity(1);
    cities()[1].remainingTradeVol = 1;
    items().woolStockpile = 5;
    cs->buySell2(3);
    EXPECT_EQ(cities()[1].remainingTradeVol, 0);
    EXPECT_TRUE(eng::Engine::r->ui.panel("bldPanel").button("callTrader").visible);
    const int32_t t = items().treasury;
    cs->buySell2(3);
    EXPECT_NE(said().find("No trade capacity!"), std::string::npos);
    EXPECT_EQ(items().treasury, t);
    // Calling a trader costs 1 authority, so the first call refills the volume and starts a new 12
    // month wait, and the second finds 0 and is refused.
    items().authority = 1;
    cs->callTrader();
    EXPECT_EQ(items().authority, 0);
    EXPECT_EQ(cities()[1].remainingTradeVol, 12);
    EXPECT_EQ(station->nextProduction, month() + 12);
    cities()[1].remainingTradeVol = 0;
    cs->callTrader();
    EXPECT_NE(said().find("Not enough authority!"), std::string::npos);
}

TEST_F(CityLifeTrade, RefusalsLeaveEverythingUnchanged) {
    cs->selectTradeCity(2);
    EXPECT_NE(said().find("Not trading!"), std::string::npos);
    EXPECT_EQ(station->tradeCity, 99);
    cs->selectTradeCity(1);
    items().treasury = 6;
    cs->buySell2(0);
    EXPECT_NE(said().find("Not enough silver!"), std::string::npos);
    // Silver is ample again, so a capacity of 0 is what stops the next purchase.
    items().treasury = 100;
    items().stockpileCapacity = 0;
    cs->buySell2(1);
    EXPECT_NE(said().find("Not enough space!"), std::string::npos);
    cs->buySell2(3);
    EXPECT_NE(said().find("Not enough resources!"), std::string::npos);
    cs->onOffBld(station, false);
    cs->buySell2(2);
    EXPECT_NE(said().find("Building not staffed!"), std::string::npos);
    EXPECT_EQ(cities()[1].remainingTradeVol, 12);
    EXPECT_EQ(items().treasury, 100);
}

TEST_F(CityLifeTrade, SwitchingPartnersAndTheCooldown) {
    cs->selectTradeCity(1);
    // A value below 12 lets the reset be seen once the station moves on to Argos.
    cities()[1].remainingTradeVol = 4;
    EXPECT_TRUE(cities()[1].trading);
    EXPECT_EQ(cities()[1].lb, station);
    cs->openTradeRoutesPanel();
    EXPECT_NE(said().find("On cooldown!"), std::string::npos);
    EXPECT_NE(cs->tradeStationTxt().find("6  months cooldown"), std::string::npos);
    setMonth(month() + 5);
    EXPECT_NE(cs->tradeStationTxt().find("1  month cooldown"), std::string::npos);
    setMonth(month() + 1);
    cs->openTradeRoutesPanel();
    ASSERT_TRUE(eng::Engine::r->ui.shown("tradeRoutesPanel"));
    const eng::UiPanel& p = eng::Engine::r->ui.panel("tradeRoutesPanel");
    EXPECT_FALSE(p.buttons.at("city00").visible);  // the player's own city
    EXPECT_TRUE(p.buttons.at("city02").visible);   // listed, greyed
    EXPECT_EQ(p.images.at("city02").tint, 0xD1D1D1FFu);
    // S lists what Corinth sells, marble and food, and B what it buys, marble and wool, so sprite
    // 4 appears twice.
    EXPECT_EQ(p.buttons.at("city01").label,
              "Corinth\n<size=30>S <sprite=4><sprite=0>      B <sprite=4><sprite=1>");
    cs->selectTradeCity(1);
    EXPECT_NE(said().find("Already has a trade station!"), std::string::npos);
    cs->selectTradeCity(3);
    EXPECT_EQ(station->tradeCity, 3);
    EXPECT_FALSE(cities()[1].trading);
    EXPECT_EQ(cities()[1].lb, nullptr);
    EXPECT_EQ(cities()[1].remainingTradeVol, 12);
    EXPECT_EQ(cs->getAvailTradeCities(), 2);  // Home and Corinth: can trade, visible, free
}

// 99 stands for no partner. The list holds four cities, so using that value as an index would run
// far past its end.
TEST_F(CityLifeTrade, LostPartnerAndOddGoodsChargeNothing) {
    cs->selectTradeCity(1);
    station->tradeCity = 99;  // the agreement ended while the panel stayed open
    const int32_t t = items().treasury;
    cs->buySell2(0);
    cs->callTrader();
    EXPECT_EQ(items().treasury, t);
    EXPECT_EQ(said().find("infoBox"), std::string::npos);
    station->tradeCity = 1;
    cities()[1].sellTypeB = "gold";
    cs->buySell2(1);
    EXPECT_EQ(items().treasury, t);
    EXPECT_EQ(cities()[1].remainingTradeVol, 12);
}

TEST_F(CityLifeTrade, YearlyRenewalOnlyWhileStaffed) {
    cs->selectTradeCity(1);
    cs->festivalHappiness = 200;  // keeps the station's only worker at home
    cities()[1].remainingTradeVol = 3;
    // Eleven month ends change nothing and the twelfth renews, so the checks sit on both sides of
    // the limit.
    for (int m = 0; m < 11; ++m) monthEnd();
    EXPECT_EQ(cities()[1].remainingTradeVol, 3);
    monthEnd();
    EXPECT_EQ(cities()[1].remainingTradeVol, 12);
    EXPECT_EQ(station->storedProduce, 0);
    cities()[1].remainingTradeVol = 3;
    cs->onOffBld(station, false);
    station->active = false;
    for (int m = 0; m < 12; ++m) {
        monthEnd();
        // Repeated after each month end, so the station enters the next one switched off even if
        // workers were handed out in between.
        cs->onOffBld(station, false);
    }
    EXPECT_EQ(cities()[1].remainingTradeVol, 3);
}

// Both ends of the link have to be cleared: the station's partner number and the city's trading
// flag.
TEST_F(CityLifeTrade, RelinkingDropsPartnersThatCannotTrade) {
    cs->selectTradeCity(1);
    cities()[1].canTrade = false;
    cs->updateTradeRoutes();
    EXPECT_EQ(station->tradeCity, 99);
    EXPECT_FALSE(cities()[1].trading);
    EXPECT_EQ(cs->tradeStationTxt(), "\n\nNo trade partner\nselected!");
}

TEST_F(CityLifeTrade, ASelectionFromBeforeAReloadIsIgnored) {
    // A reload puts new records in place; the old selection must not bind a city to a ghost.
    auto copy = std::make_shared<LocalBuilding>(*station);
    // SetUp adds the station first, so it sits at index 0 of both lists. The panel still holds the
    // old record, which is no longer listed.
    cs->placedLbs[0] = copy;
    cs->workerPrioList[0] = copy;
    cs->selectTradeCity(1);
    EXPECT_FALSE(cities()[1].trading);
    EXPECT_EQ(cities()[1].lb, nullptr);
    cs->displayBldPanel(copy);
    cs->selectTradeCity(1);
    EXPECT_EQ(cities()[1].lb, copy);
}

}  // namespace citylifetest
