#pragma once
#include "engine/Registry.h"

class GlobalScript {
public:
    static GlobalScript* r;

    GlobalScript();
    ~GlobalScript();
    GlobalScript(const GlobalScript&) = delete;
    GlobalScript& operator=(const GlobalScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    void midMonthlyEvents();
    void monthlyEvents();
    void checkgoals();
    void save(int version);
};
