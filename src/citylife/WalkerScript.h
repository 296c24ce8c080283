#pragma once
#include "engine/Registry.h"

class WalkerScript {
public:
    static WalkerScript* r;

    WalkerScript();
    ~WalkerScript();
    WalkerScript(const WalkerScript&) = delete;
    WalkerScript& operator=(const WalkerScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    void yearlyEvents();
};
