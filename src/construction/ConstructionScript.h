#pragma once
#include "engine/Registry.h"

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

    void dailyEvents();
    void midMonthlyUpdates();
    void monthlyUpdates();
};
