#pragma once
// The Game: our engine plus every manager, constructed once in a fixed order, each setting
// its static `r`, and destroyed in reverse. A test makes a fresh Game.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"

class StandardColors;
class UIScript;
class SoundScript;
class CameraScript;
class InventoryScript;
class TimeScript;
class ConstructionScript;
class WalkerScript;
class CampaignMaker;
class WorldScript;
class BattleScript;
class EventScript;
class TutorialScript;
class GlobalScript;

struct GameOptions {
    std::string dataDir;  // as given by --data-dir (empty: the default folder)
    uint64_t seed = 1;
    bool headless = true;
};

class Game {
  public:
    static Game* r;

    explicit Game(const GameOptions& o = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The scene starts: every manager's start hook, then the start-up sequence.
    void start();
    // One frame of real (or virtual) time.
    void frame(double dt) { engine->frame(dt); }
    // Advances virtual time in frames of at most 1/30 s.
    void advance(double seconds);

    bool started() const { return started_; }
    std::string dataDirProblem;  // set when the data folder cannot be used
    std::string dataDirInUse;    // set when another game holds the data folder (the front ends exit 2)

    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<StandardColors> standardColors;
    std::unique_ptr<UIScript> ui;
    std::unique_ptr<SoundScript> sound;
    std::unique_ptr<CameraScript> camera;
    std::unique_ptr<InventoryScript> inventory;
    std::unique_ptr<TimeScript> time;
    std::unique_ptr<ConstructionScript> construction;
    std::unique_ptr<WalkerScript> walkers;
    std::unique_ptr<CampaignMaker> campaignMaker;
    std::unique_ptr<WorldScript> world;
    std::unique_ptr<BattleScript> battle;
    std::unique_ptr<EventScript> events;
    std::unique_ptr<TutorialScript> tutorial;
    std::unique_ptr<GlobalScript> global;

  private:
    void takeDataFolder();
    bool started_ = false;
};
