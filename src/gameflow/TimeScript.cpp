#include "gameflow/TimeScript.h"

TimeScript* TimeScript::r = nullptr;

TimeScript::TimeScript() { r = this; }
TimeScript::~TimeScript() {
    if (r == this) r = nullptr;
}

// The tick routine and the fan-out are filled in with the clock's rules.
void TimeScript::start() {}
void TimeScript::registerConsole(eng::Registry& reg) { (void)reg; }
void TimeScript::pausePlay() {}
void TimeScript::forcePause() {}
void TimeScript::returnPausePlay() {}
void TimeScript::changeSpeed() {}
void TimeScript::loadTime(int32_t tDays) { totalDays = tDays; }
void TimeScript::updateTimeUI(bool withSlider) { (void)withSlider; }
std::string TimeScript::getMonthName(int32_t m) const { (void)m; return {}; }
void TimeScript::tickOnce() {}
void TimeScript::dailyEvents() {}
void TimeScript::midMonthlyEvents() {}
void TimeScript::monthlyEvents() {}
void TimeScript::quarterlyEvents() {}
void TimeScript::yearlyEvents() {}
