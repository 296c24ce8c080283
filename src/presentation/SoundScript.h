#pragma once
#include "engine/Registry.h"

class SoundScript {
public:
    static SoundScript* r;

    SoundScript();
    ~SoundScript();
    SoundScript(const SoundScript&) = delete;
    SoundScript& operator=(const SoundScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);


};
