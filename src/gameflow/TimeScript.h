#pragma once
// The game clock and the main loop of the simulation.
#include <array>
#include <cstdint>
#include <string>

#include "engine/Registry.h"

class TimeScript {
public:
    static TimeScript* r;

    TimeScript();
    ~TimeScript();
    TimeScript(const TimeScript&) = delete;
    TimeScript& operator=(const TimeScript&) = delete;

    void start();
    void registerConsole(eng::Registry& reg);

    int32_t totalDays = 0;
    int32_t totalMonths = 0;
    int32_t totalYears = 0;
    uint8_t currentMonth = 1;
    uint8_t currentDay = 1;
    bool play = true;
    bool oldPlay = true;
    bool forced = false;
    float normalTimeSpeed = 0.3f;
    float timeSpeed = 0.3f;
    std::array<std::string, 13> monthNames;

    void pausePlay();
    void forcePause();
    void returnPausePlay();
    void changeSpeed();
    void loadTime(int32_t tDays);
    void updateTimeUI(bool withSlider);
    std::string getMonthName(int32_t m) const;

    // One tick of the clock (what the routine does after each wait).
    void tickOnce();
    void dailyEvents();
    void midMonthlyEvents();
    void monthlyEvents();
    void quarterlyEvents();
    void yearlyEvents();

private:
    int routineId_ = 0;
};
