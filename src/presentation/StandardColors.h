#pragma once
#include "engine/Registry.h"

class StandardColors {
public:
    static StandardColors* r;

    StandardColors();
    ~StandardColors();
    StandardColors(const StandardColors&) = delete;
    StandardColors& operator=(const StandardColors&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);


};
