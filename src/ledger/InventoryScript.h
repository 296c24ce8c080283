#pragma once
#include "engine/Registry.h"

class InventoryScript {
public:
    static InventoryScript* r;

    InventoryScript();
    ~InventoryScript();
    InventoryScript(const InventoryScript&) = delete;
    InventoryScript& operator=(const InventoryScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    void control();
};
