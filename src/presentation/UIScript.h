#pragma once
#include "engine/Registry.h"

class UIScript {
public:
    static UIScript* r;

    UIScript();
    ~UIScript();
    UIScript(const UIScript&) = delete;
    UIScript& operator=(const UIScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    void monthlyEvents();
};
