#pragma once
#include "engine/Registry.h"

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

    void midMonthlyEvents();
    void monthlyEvents();
    void quarterlyEvents();
    void yearlyEvents();
};
