#pragma once
// The game clock and the main loop of the simulation: one day per tick while playing, and the
// daily, mid-month, monthly, quarterly and yearly events fanned out in a fixed order.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Registry.h"
#include "engine/Scheduler.h"

class TimeScript {
  public:
    static TimeScript* r;

    TimeScript();
    ~TimeScript();
    TimeScript(const TimeScript&) = delete;
    TimeScript& operator=(const TimeScript&) = delete;

    // Launches the tick routine, the key handlers and the first display refresh.
    void start();
    void registerConsole(eng::Registry& reg);

    int32_t totalDays = 0;
    int32_t totalMonths = 0;
    int32_t totalYears = 0;
    uint8_t currentMonth = 1;  // 13 only inside the monthly events of a year roll
    uint8_t currentDay = 1;
    bool play = true;
    bool oldPlay = true;
    bool forced = false;
    float normalTimeSpeed = 0.3f;
    float timeSpeed = 0.3f;
    std::array<std::string, 13> monthNames;
    // Told the name of each fan-out event ("daily", "midMonthly", "monthly", "quarterly",
    // "yearly") as it begins; lets a tool or a test follow the calendar from outside.
    std::function<void(const char* event)> onEvent;

    // The time display in the UI model: labels "month" and "speed", slider "day" (0..30),
    // images "playing" and "paused", buttons "pause" and "speed"; the pause overlay is its own panel.
    static constexpr const char* displayPanel = "timeDisplay";
    static constexpr const char* pauseOverlayPanel = "pauseOverlay";
    static constexpr const char* routineName = "TimeScript.timeCounter";

    void pausePlay();
    void forcePause();
    void returnPausePlay();
    void changeSpeed();
    void loadTime(int32_t tDays);
    void updateTimeUI(bool withSlider);
    std::string getMonthName(int32_t m) const;

    // One tick of the clock (what the routine does after each wait while playing).
    void tickOnce();
    void dailyEvents();
    void midMonthlyEvents();
    void monthlyEvents();
    void quarterlyEvents();
    void yearlyEvents();

  private:
    int routineId_ = 0;
    int spaceKey_ = 0;
    int tabKey_ = 0;
    eng::Routine timeCounter();
    void setDaySlider(int value);
};
