#pragma once
// The ledger of the city: every change goes through here so that limits, derived totals
// and the displays stay right.
#include <cstdint>
#include <string>

#include "construction/Building.h"
#include "engine/Registry.h"
#include "ledger/Items.h"

class Episode;

class InventoryScript {
  public:
    static InventoryScript* r;

    InventoryScript();
    ~InventoryScript();
    InventoryScript(const InventoryScript&) = delete;
    InventoryScript& operator=(const InventoryScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    Items items;
    int32_t startingSoldiers = 5;

    // UI model panels the ledger fills.
    static constexpr const char* topBarPanel = "topBar";             // labels treasury, stockpile, authority
    static constexpr const char* detailsPanelName = "detailsPanel";  // labels line0..line5
    static constexpr const char* throwPanelName = "throwPanel";  // label title, labels and buttons per good

    // ---- Change operations (an amount of 0 does nothing at all) ----
    void changeTreasury(int32_t amount, bool updateUI);
    void changeAuthority(int32_t amount, bool updateUI);
    void changeWorkerSupply(int32_t amount, bool updateUI);
    void changeWorkerDemand(int32_t amount, bool updateUI);
    void changeStockpileCap(int32_t amount, bool updateUI);
    void changeStockpile(const std::string& type, int32_t amountInt, bool updateUI);
    // One unit of a household good (Items::householdStock) leaves the store for a household, as
    // changeStockpile(good, -1, false) does, without naming the good.
    void takeHouseholdGood(int k);
    void changeMaxArmySize(int32_t amount, bool updateUI);
    void changeCurrentArmySize(int32_t amount, bool updateUI, bool limit);

    // ---- Queries ----
    int32_t checkItem(const std::string& r) const;
    uint8_t largestPossible(uint8_t amount, bool army) const;
    int32_t available(int32_t amount, const std::string& type) const;
    int32_t getUnemployment(int32_t hypothetical) const;

    // ---- Month end and the start of a city ----
    void control();
    void monthlyEvents() { control(); }
    void setStartingInventory(const Episode& e);

    // ---- Displays ----
    // What the details panel's citizen and building lines count, one building at a time, so
    // that a walk over the city for other work can count on the way.
    struct CityCounts {
        int32_t unhappy = 0, buildings = 0, abandoned = 0, unstaffed = 0;
        // citizens: count the unhappy (not during a festival); month: the calendar's month.
        void add(const LocalBuilding& lb, bool citizens, bool buildings_, int32_t month) {
            if (citizens && BldType::household(lb.type) && lb.active &&
                lb.constructionCompletionMonth < month &&
                (lb.unhappy != 0 || !lb.employed || lb.financeUnhappy))
                ++unhappy;
            if (buildings_ && !lb.ruins && lb.constCompleted) {
                ++buildings;
                if (!lb.active) ++(BldType::household(lb.type) ? abandoned : unstaffed);
            }
        }
    };
    void updateAllValueUIs();
    // The same with the citizen and building lines from counts already made.
    void updateAllValueUIsFrom(const CityCounts& n);
    void updateTreasuryUI();
    void updateStockpileUI();
    void updateAuthorityUI();
    void updateCitizenUI();
    void updateBuildingUI();
    // Both, from one pass over the buildings.
    void updateCitizenAndBuildingUI();
    void showCitizensAndBuildings(const CityCounts& n);
    void updateArmyUI();
    void updateThrowPanel();

    // ---- The throw panel's buttons ----
    void openCloseThrowPanel();
    // The top bar's tap: shows or hides the details panel.
    void openCloseDetails();
    void throwResource(const std::string& type);

#ifdef OIKIST_DEV
    // Developer command: a little of everything.
    void cheat();
#endif

  private:
    void afterStockOrTreasuryShown();

    CityCounts countCity(bool citizens, bool buildings) const;
    void showCitizens(const CityCounts& n);
    void showBuildings(const CityCounts& n);
};
