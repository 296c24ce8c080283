#pragma once
// Walkers and ships: citizens wandering the roads of the city and ships sailing fixed routes
// along its coast. Pure show: nothing here touches the economy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Registry.h"
#include "engine/Scene.h"

class LocalBuilding;

class WalkerScript {
  public:
    static WalkerScript* r;

    // A grid step: one of the four directions, or (999, 999) while none is found.
    class V2 {
      public:
        int32_t x = 0;
        int32_t z = 0;
        V2() = default;
        V2(int32_t x_, int32_t z_) : x(x_), z(z_) {}
        bool operator==(const V2&) const = default;
    };

    class Walker {
      public:
        int g = 0;          // scene node of the figure
        std::string bldId;  // id of the household it belongs to
        V2 dir{999, 999};
        eng::Vec3 dest;     // (x, height, z) of the tile it walks to
        int32_t rot = 0;    // turning stage
        eng::Vec3 rotLook;  // the point it faces in the first turning stage
    };

    class Ship {
      public:
        bool active = false;
        int g = 0;  // scene node of the ship
        std::vector<eng::Vec3> path;
        int32_t nextNode = 1;
    };

    WalkerScript();
    ~WalkerScript();
    WalkerScript(const WalkerScript&) = delete;
    WalkerScript& operator=(const WalkerScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    std::vector<Walker> walkers;
    std::vector<Ship> ships;
    std::vector<V2> options{V2(1, 0), V2(0, 1), V2(-1, 0), V2(0, -1)};
    int32_t walkerLimit = 10;
    float walkSpeed = 1.3f;
    int32_t maxRot = 3;
    int32_t walkerVariant = 0;
    std::vector<std::string> walkerObjs{"walker:0", "walker:1", "walker:2", "walker:3"};

    void newWalker(const std::shared_ptr<LocalBuilding>& lb);
    void newWalkerAt(const std::string& bldId, int accessX, int accessZ, float yPos);
    void removeWalker(const std::shared_ptr<LocalBuilding>& lb);
    void removeWalkerOf(const std::string& bldId);
    // Destroys the walker at index i of `walkers` (its figure and its record).
    void destroyWalker(size_t i);
    void removeAllWalkers();
    void loadShips();
    void yearlyEvents();
    // Chooses walker i's next tile; false when the walker was destroyed, stranded.
    bool newDestination(size_t i);
    void moveIndex(int oldInd, int newInd);
    // One step of the movement routine: every walker, then every sailing ship, by dt seconds.
    void moveStep(double dt);

    eng::Json toJson() const;

  private:
    int routineId_ = 0;
    int frameCb_ = 0;
    double frameDt_ = 1.0 / 30.0;  // duration of the last frame, which the routine moves by
};
