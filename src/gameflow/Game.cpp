#include "gameflow/Game.h"

#include "battle/BattleScript.h"
#include "campaigns/CampaignMaker.h"
#include "citylife/WalkerScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "events/EventScript.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

Game* Game::r = nullptr;

Game::Game(const GameOptions& o) {
    r = this;
    eng::EngineOptions eo;
    eo.dataDir = eng::Files::resolveDataDir(o.dataDir);
    eo.seed = o.seed;
    eo.headless = o.headless;
    engine = std::make_unique<eng::Engine>(eo);
    if (!engine->files.prepare(&dataDirProblem)) eng::log("data folder: " + dataDirProblem);
    takeDataFolder();

    standardColors = std::make_unique<StandardColors>();
    ui = std::make_unique<UIScript>();
    sound = std::make_unique<SoundScript>();
    camera = std::make_unique<CameraScript>();
    inventory = std::make_unique<InventoryScript>();
    time = std::make_unique<TimeScript>();
    construction = std::make_unique<ConstructionScript>();
    walkers = std::make_unique<WalkerScript>();
    campaignMaker = std::make_unique<CampaignMaker>();
    world = std::make_unique<WorldScript>();
    battle = std::make_unique<BattleScript>();
    events = std::make_unique<EventScript>();
    tutorial = std::make_unique<TutorialScript>();
    global = std::make_unique<GlobalScript>();

    auto& reg = engine->registry;
    // The scene graph and the audio state as the front ends see them.
    reg.dump("Scene", [this] { return engine->scene.toJson(); });
    standardColors->registerConsole(reg);
    ui->registerConsole(reg);
    sound->registerConsole(reg);
    camera->registerConsole(reg);
    inventory->registerConsole(reg);
    time->registerConsole(reg);
    construction->registerConsole(reg);
    walkers->registerConsole(reg);
    campaignMaker->registerConsole(reg);
    world->registerConsole(reg);
    battle->registerConsole(reg);
    events->registerConsole(reg);
    tutorial->registerConsole(reg);
    global->registerConsole(reg);
}

void Game::takeDataFolder() {
    std::string why;
    if (!engine->dataLock.acquire(engine->files.dataDir(), &why)) {
        eng::log("data folder: " + why);
        // Another game plays on this folder: touch nothing in it, not even a damaged setting.
        if (engine->dataLock.busy()) {
            dataDirInUse = why;
            return;
        }
    }
    // With the folder ours, a temporary file in it is what a killed game left behind.
    engine->files.removeStaleTemps();
    engine->prefs.load();
}

Game::~Game() {
    // Reverse order of construction.
    global.reset();
    tutorial.reset();
    events.reset();
    battle.reset();
    world.reset();
    campaignMaker.reset();
    walkers.reset();
    construction.reset();
    time.reset();
    inventory.reset();
    camera.reset();
    sound.reset();
    ui.reset();
    standardColors.reset();
    engine.reset();
    if (r == this) r = nullptr;
}

void Game::start() {
    if (started_) return;
    started_ = true;
    standardColors->start();
    ui->start();
    sound->start();
    camera->start();
    inventory->start();
    construction->start();
    walkers->start();
    campaignMaker->start();
    world->start();
    battle->start();
    events->start();
    tutorial->start();
    // The start-up sequence (last save, or the tutorial campaign), then the clock's routine.
    global->start();
    time->start();
    // The corner controls stand on the city screen; each button shows or hides on its own.
    engine->ui.show("cornerButtons");
}

void Game::advance(double seconds) { engine->scheduler.advance(eng::toMicros(seconds)); }
