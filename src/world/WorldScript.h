#pragma once
// The world manager: foreign cities month by month, diplomacy, expeditions and conflicts,
// and the world map view's state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Registry.h"
#include "world/City.h"
#include "world/ConflictData.h"
#include "world/Interraction.h"

// The icon component of a world-map city: remembers its city number.
class WorldScriptLocal {
  public:
    uint8_t index = 0;
    int node = 0;                // scene node of the icon
    int highlight = 0;           // selection highlight node
    int markers[3] = {0, 0, 0};  // colony / tributary markers, own-city marker
};

class WorldScript {
  public:
    static WorldScript* r;

    WorldScript();
    ~WorldScript();
    WorldScript(const WorldScript&) = delete;
    WorldScript& operator=(const WorldScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    // --- world cities ---
    std::vector<City>* cities = nullptr;  // the campaign's array, shared, not copied
    City* currentCity = nullptr;          // city shown in the city panel
    uint8_t currentCityIndex = 0;         // 100 = the marching army
    int32_t minNrAiSoldiers = 5;
    int32_t maxNrAiSoldiers = 7;
    int32_t lastAiAttack = 0;
    ConflictData conflictData;
    std::vector<Interraction> waitingInterractions;

    // --- diplomacy ---
    int32_t savedGiftCostSilver = 0;
    int32_t savedGiftCostResourceA = 0;
    int32_t savedGiftCostResourceB = 0;

    // --- expeditions ---
    int32_t soldiersToDispatch = 0;
    int32_t tempType = 99;
    int32_t bribeAmount = 0;

    // --- world map view ---
    bool worldOpen = false;
    float pressTime = -1;
    bool detailsPanelWasOpen = false;
    std::string worldMap;  // background image name
    std::vector<WorldScriptLocal> cityIcons;

    // --- world cities ---
    void createCities(std::vector<City>& array);
    void setWorldMap(const std::string& map);
    void monthlyEvents();
    void midMonthlyEvents();
    void quarterlyEvents();
    void yearlyEvents();
    void recurringCityStuff(City& c);
    void checkRequests(City& c);
    void meetRequest();
    void openCloseTrade(City& c);
    void milStrIncr(City& c);
    void checkRebellion(City& c);
    void checkTribute();
    void aiAggression();
    void changeOpinion(uint8_t city, int8_t amount);
    void changeMilStr(uint8_t city, int8_t amount);
    City* getPlayerCity();
    int32_t getPlayerMilStr();
    void cityOnOff(bool on, uint8_t city, bool showMessage);
    // The city with this number, or null for 99, 100 or any number outside the array.
    City* cityAt(int nr);
    int cityCount() const;
    // A trade station and its partner city: the station goes or gives the city up, starts
    // trading with it, or the city's yearly volume is renewed on a return to the city.
    void releaseTradeCity(int city);
    void markTrading(int city);
    void renewTradeVolume(int city);
    void forgetTradeStation(const std::shared_ptr<LocalBuilding>& lb);  // no city keeps it

    // --- diplomacy ---
    void openInterraction(const std::string& kind);
    void sendGiftInterraction(int32_t kind);
    void demandInterraction(int32_t kind);
    void addDipInter(const std::string& type);
    void checkWaitingInterractions();
    void aiAttackWarning(int32_t type, bool firstWarning);
    float getDemandChance();  // for the city in the panel
    float getDemandChance(const City& c);
    void sendGift(uint8_t city, const std::string& type);
    void demand(uint8_t city, const std::string& type);
    void requestMetResponse(uint8_t city);

    // --- expeditions and conflicts ---
    void displayDispatchPanel(int32_t type);
    void getNrSoldiers();
    void dispatch();
    void cancelDispatch();
    void beforeBattle(bool testing = false);
    void goToBattle();
    void surrender();
    void bribe();
    void handleBattleOutcome();
    void armyReturns();
    void customRaid(int32_t months, int32_t city);
    int32_t getEnemySoldiers(uint8_t city, bool max = false, bool min = false);
    void resetConflict();
    // Takes down a battle announcement or dispatch panel whose conflict is gone (a city was
    // loaded over it); true when one was shown.
    bool dropStaleConflictPanels();

    // --- world map view ---
    void openWorld();
    void openCity();
    void openCityPanel(int32_t i);
    void pressCityIcon(int32_t i);
    void updateCityPanel(int32_t i);
    void open();
    void close();
    // The corner controls while the map is open (back to the city) and after (world map, build).
    void showCornerControls(bool mapOpen);
    static constexpr const char* cornerPanel = "cornerButtons";
    static constexpr const char* worldButton = "b1";       // corner button 1 opens the map
    static constexpr const char* buildButton = "b2";       // corner button 2 opens the build menu
    static constexpr const char* buildCloseButton = "b3";  // corner button 3 closes it
    static constexpr const char* backToCityButton = "backToCity";

  private:
    uint8_t panelCityNr = 0;  // the last real city selected (currentCity's number)
    int nrOf(const City& c);
    City* panelCity();
    bool panelShows(const City& c);
    void endConflict();
    void closeWorldNow();
    void raidLoot(City& raided);
    void raidOnPlayer(City& enemy);
    void refreshIfShown(const City& c);
    void setOpinion(City& c, int8_t value);
    void setIconMarkers(uint8_t city);
    void buildUi();
};
