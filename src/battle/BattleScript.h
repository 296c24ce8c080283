#pragma once
#include "engine/Registry.h"

class BattleScript {
public:
    static BattleScript* r;

    BattleScript();
    ~BattleScript();
    BattleScript(const BattleScript&) = delete;
    BattleScript& operator=(const BattleScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);


};
