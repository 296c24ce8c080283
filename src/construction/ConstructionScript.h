#pragma once
// The construction manager: one class for the grid, the catalogue, placement, zones and roads,
// demolition and restore, the construction menu, and (in the city-life topic files) what the
// buildings do month by month. Each topic keeps its own section below.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "citylife/FireSpot.h"  // Fire and earthquakes
#include "construction/Building.h"
#include "construction/Terrain.h"  // Terrain grid
#include "construction/Tile.h"     // Terrain grid
#include "engine/Json.h"
#include "engine/Png.h"  // Terrain grid
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "ledger/InventoryScript.h"  // the details panel's counts

// An RGBA colour as four bytes.
struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    uint32_t packed() const {
        return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
    }
};

// The preview's own placement state while a building is being placed.
struct BuildingPlacement {
    float xOffset = 0, zOffset = 0;  // half the type's width and depth when the preview was made
    eng::Vec3 nPos;                  // origin x, ground y, origin z computed this frame
    eng::Vec3 oldPos;                // position of the last frame in which the preview moved
    bool groundOK = false;
    bool resourceOK = false;
    bool draging = false;
};

class City;  // Trade: a world city (world/City.h)
class UIScript;

// One price of a building type: the amount, the good it is paid in ("silver" for the treasury)
// and whether the city can pay it now.
struct PriceLine {
    int amount = 0;
    std::string good;
    bool affordable = false;
};

class ConstructionScript {
  public:
    static ConstructionScript* r;

    ConstructionScript();
    ~ConstructionScript();
    ConstructionScript(const ConstructionScript&) = delete;
    ConstructionScript& operator=(const ConstructionScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    // How any dump refers to a building: its id, or null.
    static eng::Json lbRef(const std::shared_ptr<LocalBuilding>& lb) {
        return lb ? eng::Json(lb->id) : eng::Json();
    }
    static eng::Json lbJson(const LocalBuilding& lb);  // the full record, fields in order
    static eng::Json buildingJson(const Building& b);

    // ---- Terrain grid (terrain topic: Tile.h, Grid.cpp) ----
    // Terrain grid
    int32_t gridSize = 100;
    TileGrid tileGrid;    // [x, z], gridSize x gridSize
    eng::Image cityMap;   // the open city's map image, row 0 the bottom row
    Terrain terrain;      // the surface groundHeight probes
    MapColor currentCol;  // colour of the pixel last decoded
    MapColor landCol, waterCol, blockCol, fertileCol, marbleCol, lumberCol, copperCol, fishCol, towerCol,
        nothingCol;
    int32_t fertileAccess = 0;
    int32_t fishAccess = 0;
    int32_t lumberAccess = 0;
    int32_t marbleAccess = 0;
    int32_t bronzeAccess = 0;
    int32_t towerAccess = 0;
    int cityModel = 0;  // scene node of the city's scenery ("cities/" + name), 0 = none

    // Reads cityMap into a fresh grid, then gives every tile its ground height.
    void gridSetup();
    // Builds a fresh grid from a map image (row 0 the bottom row) and recounts the sites.
    void readGridImg(const eng::Image& img);
    // Height of the terrain at world point (x, z); nothing when the probe misses the ground.
    std::optional<float> groundHeight(float x, float z) const;
    // The map's city for an episode's city name: a sandbox city uses its city's map.
    static std::string mapCityName(const std::string& cityName);
    // Loads "city maps/" + city into cityMap and the city's terrain; false (cityMap empty,
    // flat terrain) with a log line when the image is missing or refused.
    bool loadCityMap(const std::string& cityName);
    // Tiles a side of a city's grid, read from its map image without touching the running
    // city; 0 when the image is missing or refused.
    static int32_t mapGridSize(const std::string& cityName);
    // Replaces the city's scenery node, with its ship container when the city has ship routes.
    void loadCityModel(const std::string& cityName);
    // Console reach of the grid: its operations (call from registerConsole) and its fields
    // (added to the manager's dump object).
    void registerGridConsole(eng::Registry& reg);
    void addGridFields(eng::Json& dump) const;
    eng::Json tileGridJson() const;

    // ---- Building catalogue (Catalogue.cpp) ----
    static constexpr int nrOfTemplates = BldType::count;
    std::vector<Building> bldTypes;
    std::vector<int16_t> nrOfBlds;       // per type: standing or under construction, ruins not counted
    std::vector<int16_t> nrOfBldsCompl;  // per type: of those, finished
    // The two counts of one kind (BldType); 0 for a kind the catalogue does not have.
    int32_t nrOfBldsOf(int kind) const;
    int32_t nrOfBldsComplOf(int kind) const;
    std::vector<std::shared_ptr<LocalBuilding>> placedLbs;  // owns every placed building
    void defineBuildingTypes();
    static bool hasMargin(int type);  // palaces, temples, Theatre: a free ring inside the footprint
    static bool isPalace(int type);
    static const BldTemplate& bldTemplate(int type);
    // The catalogue entry of a record, or null for an unknown kind.
    const Building* typeOf(const LocalBuilding& lb) const;
    // The standing building or ruin that covers tile (x, z), or null.
    std::shared_ptr<LocalBuilding> lbAt(int x, int z) const;
    // A template point turned with the building and moved to its origin, in world tiles.
    static TemplatePoint placePoint(const LocalBuilding& lb, const Building& t, TemplatePoint p);
    // Takes a record out of every list that refers to it (quake queue, fires, worker list,
    // a trading city, the panel selection). placedLbs is left to the caller.
    void forgetBuilding(const std::shared_ptr<LocalBuilding>& lb);

    // ---- Placement and construction (Placement.cpp) ----
    bool constructing = false;
    std::shared_ptr<LocalBuilding> instLb;  // the preview's record
    Building instBldType;
    int32_t instBldTypeNr = 0;
    float xOffset = 0, zOffset = 0;
    bool canConfirm = false;
    int32_t selectedBld = 99;
    bool upDownGrading = false;
    bool hasBuiltWarehouse = false;
    int32_t earthQuakeDelay = 25;
    BuildingPlacement placement;
    int previewNode = 0;  // scene node of the preview, 0 = none
    eng::Vec3 pausePanelLow{-125.6f, 235, 0};
    eng::Vec3 pausePanelHigh{-125.6f, 260, 0};
    // Centre of the view when no camera gives one (set by `view`).
    float viewCenterX = 50, viewCenterZ = 50;

    void initialization();
    void build();
    void instantiateBld(int type);
    void placementUpdate();  // per frame while a preview exists
    void rotateBld();
    void confirmBld();
    void cancelBld();
    void endBuild();
    void applyImmidiateBldEffects(const std::shared_ptr<LocalBuilding>& lb, bool bldCreation);
#ifdef OIKIST_DEV
    void finishAllConst();
#endif
    void fixedStep();
    // The check of the preview at its current origin: ground, then resources.
    void checkPlacement();
    bool groundCheck() const;
    bool resourceCheck() const;
    // Price test shared by build and confirmBld; the refusal text or empty.
    std::string priceRefusal(int type) const;
    // Where the view is centred (the camera's, else ours).
    void viewCenter(float& x, float& z) const;
    void setViewCenter(float x, float z);
    // A finger pressed on (true) or lifted from (false) the preview.
    void previewPress(bool down);
    // Console: select, build, rotate, move the view so the origin is (x, z), a frame, confirm.
    void place(int type, int x, int z, int rot);

    // ---- Service zones, access and roads (Zones.cpp) ----
    int32_t zoneFlash = 0;
    bool zoneFlashOn = false;
    Rgba marketZoneCol{230, 200, 0, 70};
    Rgba fireStationZoneCol{90, 225, 255, 70};
    Rgba fancyZoneCol{255, 120, 225, 255};
    Rgba redColor{255, 129, 129, 255};
    Rgba tintedBldMaterial{255, 255, 255, 255};
    int lastZoneTile = 0, lastZoneTileLive = 0;  // scene nodes
    int zoneContainer = 0, zoneContainerB = 0, roadContainer = 0;
    int32_t zoneShown = -1;  // overlay code shown, -1 = none
    // Overlay tiles and road models are pooled scene nodes: a rebuild moves and shows the
    // first `used` of them and hides the rest, so a whole-grid rebuild creates nothing new.
    struct NodePool {
        std::vector<int> nodes;
        size_t used = 0;
    };
    NodePool zoneTiles, zoneTilesB, roadTiles;

    void changeAccess(const std::shared_ptr<LocalBuilding>& lb, int8_t amount);
    bool checkAccess(const std::shared_ptr<LocalBuilding>& lb, const std::string& type) const;
    // The same for the monthly pass, by kind: no text to compare for each building.
    enum class Access : uint8_t { inspector, market, fancy };
    bool hasAccess(const LocalBuilding& lb, Access kind) const;
    void changeRoadVals(const std::shared_ptr<LocalBuilding>& lb, bool add);
    void makeRoads();
    void displayZone(int zoneType, bool blink, bool affectBlds);
    void displayZoneLiveUpdate(const std::shared_ptr<LocalBuilding>& lb);
    void clearZone();
    int instZoneTile(int x, int z, const std::string& tile, bool live);
    void extendZoneTile(bool live);
    void updateAccessText();
    void ensureContainers();

    // ---- Demolition, ruins and restore (Demolition.cpp) ----
    std::shared_ptr<LocalBuilding> currentLb;
    int32_t removeBldCost = 0;
    int32_t demolishLumber = 0, demolishMarble = 0, demolishSculpture = 0;
    int8_t ruinsAuthorityEffect = 3;
    int8_t abandonAuthorityEffect = 2;
    std::vector<int> bldRenderers;  // scene nodes, parallel to placedLbs
    // The model node of each record, found by identity (also after its list entry is gone).
    std::unordered_map<const LocalBuilding*, int> modelNodes;

    // The price of demolishing (or clearing) lb; the building panel calls it when it opens.
    void demolitionQuote(const std::shared_ptr<LocalBuilding>& lb);
    void demolishBld();
    void clearRubble();
    void removeBuilding(const std::shared_ptr<LocalBuilding>& lb, bool collapse);
    void reverseImmidiateBldEffects(const std::shared_ptr<LocalBuilding>& lb, bool bldRemoval);
    void removeABldRenderer(const std::shared_ptr<LocalBuilding>& lb);
    void bldDestruction(const std::shared_ptr<LocalBuilding>& lb);
    void placeRubble(const std::shared_ptr<LocalBuilding>& lb, int model);
    void insertBlds(const std::vector<std::shared_ptr<LocalBuilding>>& lbs);
    int createBld(const std::shared_ptr<LocalBuilding>& lb);
    void loadRuin(int model, const std::shared_ptr<LocalBuilding>& lb);
    void resetValuesForNewCity();
    void returnToCityValues();
    // Model of a building: created from its template, turned and named by id.
    int makeBldModel(const LocalBuilding& lb);
    int rendererOf(const std::shared_ptr<LocalBuilding>& lb) const;
    static std::string modelName(const LocalBuilding& lb);
    void removeAllBldModels();

    // ---- Construction menu and selection (Menu.cpp) ----
    int32_t currentCat = 99;
    int32_t selectedBldImage = 99;  // type of the highlighted icon, 99 = none
    double bldPressTime = 0;        // when the last press on a building began
    std::shared_ptr<LocalBuilding> pressedLb;
    double resPressTime = 0;
    std::string pressedRes;
    int selectionFrame = 0;  // scene node

    static const char* catTitle(int cat);
    static Rgba catColor(int cat);
    // UI names: the menu "buildMenu", the categories "bldCat0".."bldCat3" with buttons
    // "pos0".., the card "bldInfo", the build controls "buildControls", "accessText".
    static std::string catPanelName(int cat) { return "bldCat" + std::to_string(cat); }
    static std::string catButtonName(int pos) { return "pos" + std::to_string(pos); }
    void setupMenu();
    void openBldCatPanel();
    void closeBldCatPanel(bool withSound);
    void openCat(int cat);
    void selectBld(int type);
    void updateBuildReqs(int bldType);
    // The prices of a type in the card's order (silver, lumber, marble, sculptures), each marked
    // payable or not against the treasury and the stockpiles; empty when the type builds free.
    std::vector<PriceLine> priceLines(int bldType) const;
    // Why a type costs nothing now ("First one is free", "Free mode!"), empty when it costs.
    std::string freeBuildNote(int bldType) const;
    void bldInfoOnOff(bool on);
    void bldIconPop(int icon);
    void resetBldIconPop();
    void closeBldPanel();
    void displayBldInd();
    void normalizeBldMaterials();
    // Taps on a placed building and on a scenery resource (press, then release).
    void bldPressDown(const std::shared_ptr<LocalBuilding>& lb);
    void bldPressUp(const std::shared_ptr<LocalBuilding>& lb);
    void resourcePressDown(const std::string& type);
    void resourcePressUp(const std::string& type);

    // ---- City life (citylife topic files) ----
    // Monthly building pass
    // (defined in src/citylife/MonthlyPass.cpp)
    uint8_t festivalHappiness = 0;  // months of festival happiness left; while > 0 nobody is unhappy
    bool enoughMaterialsA = true;   // stockpile holds the first input of one more order (set by the panel)
    bool enoughMaterialsB = true;   // ... and the second
    void dailyEvents();
    void midMonthlyUpdates();
    void monthlyUpdates();
    void checkBuildings();
    // A household's mood from its stocks, access and finances; addTime counts the unhappy months.
    void moodOf(LocalBuilding& lb, bool addTime);
    void checkHappiness(const std::shared_ptr<LocalBuilding>& lb, bool addTime, bool updateDetailsPanel);
    void updateBldPops();
    // The same walk also counts the details panel's citizen and building lines.
    InventoryScript::CityCounts updateBldPopsAndCount();
    void updateBldPop(const std::shared_ptr<LocalBuilding>& lb, int32_t month);
    // updateBldPop for a working household, with the interface at hand.
    void showAlertPop(UIScript& ui, const std::shared_ptr<LocalBuilding>& lb, int32_t month);
    // A household shows no alert while content and employed, empty, in a festival or just built.
    static bool alertHidden(const LocalBuilding& lb, int32_t month, bool festival) {
        return (lb.unhappy == 0 && lb.employed) || !lb.active || festival ||
               lb.constructionCompletionMonth == month;
    }
    // Whether a refresh asks the interface about this building: a working household whose
    // alert should show, or which shows one to hide. What it asks depends on the record alone.
    static bool alertMayChange(const LocalBuilding& lb, int32_t month, bool festival) {
        return isHousehold(lb.type) && lb.constCompleted && !lb.ruins &&
               (!alertHidden(lb, month, festival) || (lb.popSlot & kPopAlertBit));
    }
    // The refresh of updateBldPopsAndCount made on the way through a walk that changes no other
    // building than the one it is at: each building is counted as the walk leaves it, and the
    // households whose alert may change are asked about in the list's order when the walk ends
    // (`finishRefresh`), as the refresh's own walk would have. A step that may change other
    // buildings spoils it, and the refresh then takes its own walk.
    struct Refresh {
        InventoryScript::CityCounts counts;
        std::vector<size_t> alerts;  // indexes into placedLbs
        int32_t month = 0;
        bool festival = false;
        bool spoiled = false;
        void visit(size_t i, const LocalBuilding& lb) {
            counts.add(lb, !festival, true, month);
            if (alertMayChange(lb, month, festival)) alerts.push_back(i);
        }
    };
    Refresh startRefresh() const;
    InventoryScript::CityCounts finishRefresh(const Refresh& r);
    void onOffBld(const std::shared_ptr<LocalBuilding>& lb, bool turnOn);
    void onOffBldVisuals(const std::shared_ptr<LocalBuilding>& lb, bool turnOn);
    void quickGive(const std::string& type, int32_t amount);
    // The tap on a building's collect popup (what BldPopLocal::collect does).
    void collect(const std::shared_ptr<LocalBuilding>& lb);
    void addProdMaterials();
    void clearQue(const std::shared_ptr<LocalBuilding>& lb);
    void clearQueButton();
    void upDownGradeBld(int32_t upDown);
    void updateExtraTaxAmount();
    void visualEffects();
    void updateBldPanels();
    static bool isHousehold(int type) { return BldType::household(type); }
    // Whether a household of this kind needs the good ("food", "wool" or "oil").
    static bool householdNeeds(int type, const std::string& good);
    // The same for food (0), wool (1) and oil (2).
    static bool householdNeedsGood(int type, int good);
    // Steps of the monthly pass and of the panel buttons.
    void completeConstruction(const std::shared_ptr<LocalBuilding>& lb, size_t index);
    void refillHousehold(LocalBuilding& lb);
    void produce(LocalBuilding& lb, const Building& t);
    void marketGrant(size_t marketIndex);
    bool householdDesirable(const std::shared_ptr<LocalBuilding>& lb);
    void abandonHousehold(const std::shared_ptr<LocalBuilding>& lb);
    void reoccupyHousehold(const std::shared_ptr<LocalBuilding>& lb);
    // The building panel is shown on lb (on any building when lb is null).
    bool panelOpenOn(const std::shared_ptr<LocalBuilding>& lb) const;
    // The selected building is still one of the city's (a reload replaces every record).
    bool currentPlaced() const;
    // On fire or waiting to collapse: no upgrade, downgrade or expansion then.
    bool inDanger(const std::shared_ptr<LocalBuilding>& lb) const;
    // Upgrade, downgrade and palace expansion: the old building goes, a new one of newType is
    // confirmed in its place without charge. Returns the new record (null if refused).
    std::shared_ptr<LocalBuilding> replaceBuilding(const std::shared_ptr<LocalBuilding>& old, int newType);

    // Workforce
    // (defined in src/citylife/Workforce.cpp)
    std::vector<std::shared_ptr<LocalBuilding>> workerPrioList;  // earlier = staffed first
    int32_t assignDepth = 0;  // allocation running; a nested request only asks for another round
    bool assignAgain = false;
    void assignWorkers();
    void openTakeWorkerPanel();
    void updateTakeWorkerPanel();
    void moveWorker(int32_t type);
    void rePrioritize(const std::shared_ptr<LocalBuilding>& a, const std::shared_ptr<LocalBuilding>& b);
    void insertWorkerPrio(const std::vector<std::shared_ptr<LocalBuilding>>& lbs);

    // Palace, advisors, gods, festivals
    // (defined in src/citylife/Palace.cpp)
    int32_t palaceLevel = 0;  // 0, 1 or 2 for the kinds 4, 26, 27
    std::string palaceId;
    int32_t palaceUpgradeCostsMoney = 15;
    int32_t palaceUpgradeCostsMarble = 10;
    std::array<uint8_t, 3> hiredAdvisors{99, 99, 99};  // 99 = vacant
    int32_t currentAdvisorSlot = 0;
    int32_t selectedAdvisor = -1;
    uint8_t choosenGod = 99;  // 99 = none
    int32_t selectedGodTemp = -1;
    int32_t lastExtraTax = -100;
    int32_t extraTaxCost = 3;
    int32_t extraTaxAmount = 0;
    int32_t lastFestival = -100;
    int32_t festivalCost = 50;
    int32_t festivalHappEffect = 0;
    std::array<std::string, 9> advisorNames;
    std::array<std::string, 9> advisorSummaries;
    std::array<std::string, 9> advisorDescriptions;
    std::array<std::string, 9> GodNames;
    std::array<std::string, 9> godDescriptions;
    // Every kind's undiscounted silver price while the Architect is hired (empty otherwise),
    // so that dismissing him gives back the price exactly.
    std::vector<int16_t> architectBasePrices;
    void openPalacePanel();
    void updatePalacePanel();
    void upgradePalace();
    void extraTax();
    void openAdvisorPanel(int32_t pos);
    void updateAdvisorPanel(int32_t pos);
    void selectAdvisor(int32_t nr);
    void confirmAdvisor();
    void applyAdvisorEffect(int32_t nr, bool initial);
    void reverseAdvisorEffect(int32_t nr);
    void setAdvisorTexts();
    void openTemplePanel();
    void updateTemplePanel();
    void openGodPanel();
    void selectGod(int32_t nr);
    void confirmGod(bool initial);
    void applyGodEffect(int32_t nr, bool initial);
    void reverseGodEffect(int32_t nr);
    void setGodTexts();
    void holdFestival();
    void closeSpecialPanels();
    void loadGodAndAdvisorEffects();
    void modifyCooldowns(int32_t m);
    bool advisorHired(int32_t nr) const;
    // A completed palace offers an advisor post that is vacant.
    bool advisorPositionOpen() const;
    int32_t festivalCooldownMonths() const;                // 12 under Dionysos, else 24
    int32_t festivalPrice() const;                         // festivalCost, 70% under Dionysos
    std::shared_ptr<LocalBuilding> workingPalace() const;  // completed and standing, or null
    int32_t appliedCount(int type) const;                  // completed, active, standing buildings of a kind
    void changeOutput(int type, int amount);
    void changeAuthorityIncr(int type, int amount);
    void changeCooldown(int type, int amount);
    void opinionOfAll(int32_t amount);

    // Fire and earthquakes
    // (defined in src/citylife/Disasters.cpp)
    std::vector<FireSpot> currentFireSpots;
    int32_t fireStrength = -1;      // buildings the current fire may still set alight
    int32_t lastDisasterTime = -1;  // totalMonths of the last outbreak or earthquake
    std::vector<std::shared_ptr<LocalBuilding>> earthQuakeBlds;  // waiting to collapse, in order
    void attemptFire();
    void continueFire();
    void startLocalFire(const std::shared_ptr<LocalBuilding>& lb);
    void loadFire();
    void attemptEarthQuake();
    static bool neverCatchesFire(int type);
    static bool neverQuakes(int type);
    void showFire(const std::shared_ptr<LocalBuilding>& lb, bool on);
    // Tiles with a building within 2 of lb's footprint, one entry per tile.
    std::vector<std::pair<int, int>> fireReach(const LocalBuilding& lb) const;

    // Trade
    // (defined in src/citylife/Trade.cpp)
    void openTradeRoutesPanel();
    void updateTradeRoutesPanel();
    // The building panels and the trade routes panel after a partner city changed.
    void refreshTradePanels();
    void selectTradeCity(int32_t c);
    void openSmallTradePanel();
    void updateSmallTradePanel();
    void updateTradeVolSlider();
    void buySell2(int32_t type);
    void callTrader();
    std::string tradeStationTxt();
    int32_t getAvailTradeCities();
    void updateTradeRoutes();
    int32_t tradeBuyPrice(const std::string& good) const;
    City* tradePartnerOf(const std::shared_ptr<LocalBuilding>& lb) const;  // null: none or lost
    bool stationSelected() const;  // the panel is on a completed, standing Trade station

    // Building panel
    // (defined in src/citylife/BuildingPanel.cpp; UI panel "bldPanel")
    int32_t currentBldType = -1;  // catalogue index of the building shown
    std::string currentBldObj;    // name of its model (its id)
    std::string currentBldId;     // id last shown, to notice a change of building
    void displayBldPanel(const std::shared_ptr<LocalBuilding>& lb);
    std::string residentialTxt();
    std::string prodTxt(bool autoProd);
    std::string palaceTxt();
    std::string templeTxt();
    std::string abandonedTxt();
    void displayResourcePanel(const std::string& t);
    void bindBldPanelButtons();
    // Effects line, kind text and the buttons of a completed building.
    std::string completedTxt(const std::shared_ptr<LocalBuilding>& lb);

    // City life console reach and start hook (src/citylife/CityLifeConsole.cpp)
    void registerCityLifeConsole(eng::Registry& reg);
    void startCityLife();
    std::shared_ptr<LocalBuilding> lbById(const std::string& id) const;
    eng::Json cityLifeFields() const;
};
