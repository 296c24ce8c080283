#pragma once
// The construction manager: one class for the grid, the catalogue, placement, zones and roads,
// demolition and restore, the construction menu, and (in the city-life topic files) what the
// buildings do month by month. Each topic keeps its own section below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "construction/Building.h"
#include "engine/Json.h"
#include "engine/Registry.h"
#include "engine/Scene.h"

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
    bool moved = false;  // oldPos holds a real position (the first frame always moves)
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

    // ---- Building catalogue (Catalogue.cpp) ----
    static constexpr int nrOfTemplates = 31;
    std::vector<Building> bldTypes;
    std::vector<int16_t> nrOfBlds;       // per type: standing or under construction, ruins not counted
    std::vector<int16_t> nrOfBldsCompl;  // per type: of those, finished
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

    void changeAccess(const std::shared_ptr<LocalBuilding>& lb, int8_t amount);
    bool checkAccess(const std::shared_ptr<LocalBuilding>& lb, const std::string& type) const;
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
    void dailyEvents();
    void midMonthlyUpdates();
    void monthlyUpdates();
};
