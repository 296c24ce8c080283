/*
 * Publishes the newest engine and its scheduler globally, and steps frames.
 */
#include "engine/Engine.h"

namespace eng {

Engine* Engine::r = nullptr;

Engine::Engine(const EngineOptions& o)
    : headless(o.headless), files(o.dataDir), prefs(files), random(o.seed) {
    r = this;
    currentScheduler() = &scheduler;
}

Engine::~Engine() {
    // A later engine may have replaced r.
    if (r == this) r = nullptr;
}

void Engine::frame(double dt) {
    scheduler.frame(dt);
    input.endFrame();
}

}  // namespace eng
