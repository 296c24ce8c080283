#pragma once
// Our small engine, one per game: clock and routines, random source, files, preferences,
// scene graph, UI model, input, audio state and the console registry.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Audio.h"
#include "engine/DataLock.h"
#include "engine/FileWriter.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/UiModel.h"

namespace eng {

struct EngineOptions {
    std::string dataDir;  // already resolved
    uint64_t seed = 1;
    bool headless = true;
};

struct ScreenSettings {
    int targetFrameRate = 60;
    bool vSync = true;
    int qualityLevel = 2;
    bool fullscreen = false;
};

class Engine {
  public:
    static Engine* r;

    explicit Engine(const EngineOptions& o);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool headless;
    DataLock dataLock;  // before the files: released last
    Files files;
    // Saves go to disk on their own thread; destroyed before the files, after writing all.
    FileWriter writer;
    Prefs prefs;
    Random random;
    Scheduler scheduler;
    Scene scene;
    UiModel ui;
    Input input;
    Audio audio;
    Registry registry;
    ScreenSettings screen;

    // Player notices (messages, info boxes, announcements, ...) are passed here the moment they happen.
    std::function<void(const Json&)> noticeSink;
    void notice(const Json& j) {
        if (noticeSink) noticeSink(j);
    }

    // Runs one frame of dt seconds (fixed steps, routines, frame callbacks).
    void frame(double dt);
};

}  // namespace eng
