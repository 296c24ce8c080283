#pragma once
#include "engine/Registry.h"

class CameraScript {
public:
    static CameraScript* r;

    CameraScript();
    ~CameraScript();
    CameraScript(const CameraScript&) = delete;
    CameraScript& operator=(const CameraScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);


};
