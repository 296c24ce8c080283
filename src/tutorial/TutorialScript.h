#pragma once
#include "engine/Registry.h"

class TutorialScript {
public:
    static TutorialScript* r;

    TutorialScript();
    ~TutorialScript();
    TutorialScript(const TutorialScript&) = delete;
    TutorialScript& operator=(const TutorialScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    void checkStep();
};
