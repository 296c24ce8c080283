#pragma once
// The tactical battle: two armies on a 21 x 10 grid, melee between the front rows every turn,
// ranks closing up, tower volleys at the attacker and enemy stances the player must answer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

class City;
class ConflictData;

// One soldier model on the field.
class Soldier {
  public:
    int g = 0;  // scene node of its model
    bool hasArrived = true;
    int32_t id = 0;
    int32_t locX = 0;
    int32_t locZ = 0;
    eng::Vec3 exactLoc;
    bool dead = false;
};

// One arrow in flight.
class Arrow {
  public:
    int g = 0;  // scene node of its model
    eng::Vec3 target;
    int32_t targetId = 0;
    bool targetIsAlive = true;
};

class BattleScript {
  public:
    static BattleScript* r;

    BattleScript();
    ~BattleScript();
    BattleScript(const BattleScript&) = delete;
    BattleScript& operator=(const BattleScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    // Tile values.
    static constexpr uint8_t emptyTile = 0;
    static constexpr uint8_t playerTile = 1;
    static constexpr uint8_t enemyTile = 2;
    static constexpr uint8_t fallenTile = 3;

    int32_t gridWidth = 21;
    int32_t gridDepth = 10;
    std::vector<std::vector<uint8_t>> tileGrid;  // [x][z]
    bool northernBattle = false;
    uint8_t northSide = 2;
    uint8_t southSide = 1;
    bool playerAttacks = true;
    bool playerWon = true;
    int32_t pArmySize = 25;
    int32_t eArmySize = 30;
    int32_t pOrigArmySize = 0;
    int32_t eOrigArmySize = 0;
    int32_t pMorale = 0;
    int32_t eMorale = 0;
    int32_t pOrigMorale = 0;
    int32_t eOrigMorale = 0;
    float playerAttackMod = 0;
    float enemyAttackMod = 0;
    uint8_t enemyCityNr = 99;
    // The enemy is found by its number each time: the campaign's city list can be replaced
    // (a city reloaded, another started) while a battle's record lives on.
    City* enemyCity() const;
    eng::Vec3 battleLocation;
    std::vector<eng::Vec3> towers;
    std::vector<Arrow> arrows;
    std::vector<Soldier> soldiers;
    float waitTime = 0.05f;
    int32_t turnWaitTime = 0;
    int32_t turnCount = 0;
    int32_t nrOfPossibleStances = 2;
    std::string currentEnemyStance;
    int32_t timeRemaining = 0;
    bool battleHasStarted = false;
    bool battleHasEnded = false;
    int32_t battleEndTime = -1;
    bool inBattle = false;

    // The five answers to a stance, as the buttons read them.
    static constexpr std::array<const char*, 5> responseWords{"attack", "defend", "hold", "charge",
                                                              "retreat"};
    // responseOrder[p] = index into responseWords of the button now at position p.
    std::array<int32_t, 5> responseOrder{0, 1, 2, 3, 4};

    // The foreign battlefield (attacks are fought there, away from the city).
    static constexpr float foreignFieldX = 22;
    static constexpr float foreignFieldZ = 16;
    std::array<eng::Vec3, 2> foreignTowerPos{eng::Vec3{20, 0, 10}, eng::Vec3{44, 0, 10}};
    bool worldWasOpen = false;
    double fadeSeconds = 1.0;
    // The foreign battlefield replaces the city view: a front end draws no city layers then.
    bool onForeignField = false;
    bool soldierLayerShown = false;

    // ---- operations ----
    // Sets the field up; false (and the conflict reset) when the conflict names no enemy city.
    bool setupBattle(ConflictData& cd);
    void startBattle();
    void playerResponse(const std::string& word);
    void flee(bool playerAction);
    void startReturnFromBattle();
    void returnFromBattle();
    // The fade's midpoint: into or out of the foreign battlefield, alternately.
    void battleLocationSwitch();
    // Restarts the full-screen fade; its midpoint runs battleLocationSwitch.
    void startFade();

    // ---- internal steps, public for tests and the console ----
    void tick();  // one pass of the battle routine
    void attack();
    void moveSoldiers();
    void moveSoldier(int32_t oldX, int32_t oldZ, int32_t newX, int32_t newZ, uint8_t side,
                     bool affectTileGrid);
    // Index into soldiers of a standing soldier: by location when id is -1, else by id; -1 if none.
    int findSoldier(int32_t id, int32_t x, int32_t z);
    void towerActions();
    void setEnemyStance();
    void randomizeButtons();
    void feedback(bool correct);
    void attackInter(bool pAttack);
    void endBattle();
    void fleeMovement(bool player);
    void stopAllAnim();
    void updateSizeUI();
    void battleInfoPanel(bool before);
    // A soldier falls where it stands and sinks to `sinkTo`; melee and stance deaths also
    // disarm the first arrow aimed at it.
    void soldierFalls(int index, eng::Vec3 sinkTo, bool disarmArrow);
    // End test: won if the enemy's size or morale is gone, else lost if the player's is.
    bool decide();

    // Side of the player's soldiers on the grid, the enemy's and the front row of each.
    int32_t playerFrontRow() const { return northernBattle ? 4 : 5; }
    int32_t enemyFrontRow() const { return northernBattle ? 5 : 4; }
    uint8_t tile(int32_t x, int32_t z) const;
    void setTile(int32_t x, int32_t z, uint8_t v);
    // Columns used for two armies of these sizes (capacity is 5 per column).
    int32_t fieldColumns(int32_t pSize, int32_t eSize) const;
    void formation(int32_t columns);
    void createSoldiers();
    // Extra morale: Ares as patron god, the General among the advisors.
    int32_t moraleBonus() const;
    void setMorale();
    // One turn: melee, ranks, towers on even turns, a stance, the end test.
    void playTurn();
    void arrowLands(const Arrow& a);
    // A front soldier marked fallen leaves its tile and sinks.
    void frontSoldierFalls(int32_t x, int32_t z);
    // The answer to the waiting stance (the countdown answers "nothing").
    void answerStance(const std::string& word);
    void showSoldierLayer(bool on);
    eng::Json dumpFields() const;

  private:
    eng::Routine battleTurns();
    eng::Routine fadeRoutine();
    int routineId_ = 0;
    int fadeId_ = 0;
    int nextSoldierId_ = 0;
    int foreignField_ = 0;  // scene node of the foreign battlefield
    std::array<int, 2> foreignTowers_{0, 0};
    std::string placeName() const;
    void placeAndTowers(const ConflictData& cd);
    void moveArrows();
    void moveSoldierModels();
    void ensureUi();
    void createSoldierModel(Soldier& s, uint8_t side);
    void removeSoldierModels();
    void setAnim(const Soldier& s, const std::string& state, bool on);
};
