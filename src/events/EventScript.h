#pragma once
#include "engine/Registry.h"

class EventScript {
public:
    static EventScript* r;

    EventScript();
    ~EventScript();
    EventScript(const EventScript&) = delete;
    EventScript& operator=(const EventScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    void chooseRandomEvent();
    void checkReminders();
};
