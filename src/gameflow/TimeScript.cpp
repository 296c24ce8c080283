/*
 * Keeps the calendar and drives the game from it: a routine waits for timeSpeed and, while play is
 * true, moves on one day through tickOnce. That method counts days into months and years and calls
 * the event methods, which pass each event on to the other managers through their static r
 * pointers, so those managers must exist before the clock reaches their events. Pausing just
 * clears play; the routine goes on waiting, so nothing has to be restarted. The display methods
 * copy the date and the pause state into the UI model.
 */
#include "gameflow/TimeScript.h"

#include "citylife/WalkerScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "events/EventScript.h"
#include "gameflow/GlobalScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutStep.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

TimeScript* TimeScript::r = nullptr;

// Entry 0 of monthNames is a filler, so that months 1 to 12 index their names directly.
TimeScript::TimeScript()
    : monthNames{"",
                 txt::monthJanuary,
                 txt::monthFebruary,
                 txt::monthMarch,
                 txt::monthApril,
                 txt::monthMay,
                 txt::monthJune,
                 txt::monthJuly,
                 txt::monthAugust,
                 txt::monthSeptember,
                 txt::monthOctober,
                 txt::monthNovember,
                 txt::monthDecember} {
    r = this;
    timeSpeed = normalTimeSpeed;
}

// The routine and both key handlers work on this object, so they end with it; an id of 0 means
// there is none to end. The engine may be gone first, hence the check.
TimeScript::~TimeScript() {
    if (eng::Engine::r) {
        if (routineId_) eng::Engine::r->scheduler.stop(routineId_);
        if (spaceKey_) eng::Engine::r->input.removeKey(spaceKey_);
        if (tabKey_) eng::Engine::r->input.removeKey(tabKey_);
    }
    // If a newer instance has taken over r, the pointer is left to it.
    if (r == this) r = nullptr;
}

// A second call rebinds the buttons, but the stored ids keep it from adding a second routine or
// key handler; two routines would run the calendar at double pace.
void TimeScript::start() {
    auto& e = *eng::Engine::r;
    auto& p = e.ui.panel(displayPanel);
    p.slider("day").min = 0;
    p.slider("day").max = 30;
    p.button("pause").label = txt::flowPause;
    p.button("pause").onClick = [this] { pausePlay(); };
    p.button("speed").label = txt::flowSpeed;
    p.button("speed").onClick = [this] { changeSpeed(); };
    // A text already there stays, so starting again after changeSpeed does not put the normal
    // label over the fast one.
    if (p.label("speed").text.empty()) p.label("speed").text = txt::flowNormalSpeed;
    p.image("playing").sprite = "playingIndicator";
    p.image("paused").sprite = "pausedIndicator";
    e.ui.show(displayPanel);
    if (!spaceKey_) spaceKey_ = e.input.onKey("Space", [this] { pausePlay(); });
    if (!tabKey_) tabKey_ = e.input.onKey("Tab", [this] { changeSpeed(); });
    if (!routineId_) routineId_ = e.scheduler.start(timeCounter(), routineName);
    updateTimeUI(false);
}

eng::Routine TimeScript::timeCounter() {
    for (;;) {
        // Read anew before every wait: a speed change applies from the next wait on.
        co_await eng::wait(timeSpeed);
        if (play) tickOnce();
    }
}

// Thirty ticks take day 1 to 31, which becomes day 1 of the next month, so a month has 30 days.
// The daily events still see 31, the monthly ones see 1.
void TimeScript::tickOnce() {
    ++currentDay;
    ++totalDays;
    dailyEvents();
    if (currentDay == 15) {
        midMonthlyEvents();
        GlobalScript::r->queueSave(0);
    }
    if (currentDay == 31) {
        currentDay = 1;
        ++totalMonths;
        ++currentMonth;
        // At a year roll the month reads 13 throughout the monthly events.
        monthlyEvents();
        // Tested after the increment, so the quarterly events fall at the start of March, June,
        // September and December. A year roll, at 13, brings the yearly ones instead.
        if (currentMonth == 3 || currentMonth == 6 || currentMonth == 9 || currentMonth == 12)
            quarterlyEvents();
        if (currentMonth == 13) {
            currentMonth = 1;
            ++totalYears;
            yearlyEvents();
        }
        // Has to follow the year roll: with 13 still in currentMonth the label would stay on
        // December.
        updateTimeUI(false);
        GlobalScript::r->queueSave(0);
    }
    setDaySlider(currentDay);
    TutorialScript::r->checkStep();
}

void TimeScript::dailyEvents() {
    if (onEvent) onEvent("daily");
    ConstructionScript::r->dailyEvents();
}

void TimeScript::midMonthlyEvents() {
    if (onEvent) onEvent("midMonthly");
    WorldScript::r->midMonthlyEvents();
    ConstructionScript::r->midMonthlyUpdates();
    // The UI's monthly work belongs to mid-month; monthlyEvents does not call it.
    UIScript::r->monthlyEvents();
    GlobalScript::r->midMonthlyEvents();
}

void TimeScript::monthlyEvents() {
    if (onEvent) onEvent("monthly");
    WorldScript::r->monthlyEvents();
    // Comes between the world's month end and construction's, so the low months are judged on the
    // balance as it stands between the two.
    InventoryScript::r->control();
    ConstructionScript::r->monthlyUpdates();
    GlobalScript::r->monthlyEvents();
}

void TimeScript::quarterlyEvents() {
    if (onEvent) onEvent("quarterly");
    WorldScript::r->quarterlyEvents();
    EventScript::r->chooseRandomEvent();
    EventScript::r->checkReminders();
    GlobalScript::r->checkgoals();
}

void TimeScript::yearlyEvents() {
    if (onEvent) onEvent("yearly");
    WorldScript::r->yearlyEvents();
    WalkerScript::r->yearlyEvents();
    GlobalScript::r->checkgoals();
    // Every third year of the run the frame rate is measured again.
    if (totalYears % 3 == 0) GlobalScript::r->checkFps = true;
}

// While a forced pause lasts, button and key do nothing, so that returnPausePlay brings back the
// state from before it.
void TimeScript::pausePlay() {
    if (forced) return;
    TutorialScript* t = TutorialScript::r;
    if (t && t->tutorialActive && t->currentStep <= TutStep::storageSpace) {
        // The early tutorial steps need a running clock.
        if (play) {
            UIScript::r->infoBox(txt::refuseCantPause, -80, 0);
            return;
        }
        play = true;
    } else {
        play = !play;
    }
    updateTimeUI(false);
}

// There is room for one earlier state, so each forcePause is to be answered by returnPausePlay
// before the next; a second in a row would store the paused state.
void TimeScript::forcePause() {
    forced = true;
    oldPlay = play;
    play = false;
    updateTimeUI(false);
}

void TimeScript::returnPausePlay() {
    forced = false;
    play = oldPlay;
    updateTimeUI(false);
}

// A wait of 0.3 becomes 0.075, so days pass four times as fast, and walkers speed up by the same
// factor to cover the same ground per day.
void TimeScript::changeSpeed() {
    auto& label = eng::Engine::r->ui.panel(displayPanel).label("speed");
    // Factors of four keep both speeds exact in binary: two toggles give back 0.3.
    if (timeSpeed == normalTimeSpeed) {
        timeSpeed *= 0.25f;
        if (WalkerScript::r) WalkerScript::r->walkSpeed *= 4;
        label.text = txt::flowFastSpeed;
    } else {
        timeSpeed *= 4;
        if (WalkerScript::r) WalkerScript::r->walkSpeed *= 0.25f;
        label.text = txt::flowNormalSpeed;
    }
}

// Derives the month from the day count: 400 days make 13 months, which hold one full year, so
// currentMonth is 13 - 12 + 1 = 2.
void TimeScript::loadTime(int32_t tDays) {
    totalDays = tDays;
    totalMonths = tDays / 30;
    int32_t years = totalMonths / 12;
    currentMonth = static_cast<uint8_t>(totalMonths - 12 * years + 1);
    currentDay = static_cast<uint8_t>(tDays - 30 * totalMonths);
    updateTimeUI(false);
}

void TimeScript::setDaySlider(int value) {
    eng::Engine::r->ui.panel(displayPanel).slider("day").value = static_cast<float>(value);
}

void TimeScript::updateTimeUI(bool withSlider) {
    auto& ui = eng::Engine::r->ui;
    auto& p = ui.panel(displayPanel);
    // Set ahead of the early return below, so a pause during a year roll's monthly events still
    // shows.
    p.image("playing").visible = play;
    p.image("paused").visible = !play;
    ui.show(pauseOverlayPanel, !play);
    // Inside a year roll's monthly events there is no month 13 to name.
    if (currentMonth == 13) return;
    p.label("month").text = monthNames[currentMonth < 13 ? currentMonth : 0];
    if (withSlider) setDaySlider(currentDay);
}

// Here m counts months from 0, as totalMonths does: 0 gives January, while 11 and -1 both leave
// remainder 0, which stands for December. The 64-bit sum keeps the largest m from overflowing.
std::string TimeScript::getMonthName(int32_t m) const {
    // Floored, so that negative month counts name their month too.
    int32_t k = static_cast<int32_t>(((int64_t(m) + 1) % 12 + 12) % 12);
    return monthNames[k == 0 ? 12 : static_cast<size_t>(k)];
}

void TimeScript::registerConsole(eng::Registry& reg) {
    using eng::Json;
    reg.bind("TimeScript.pausePlay", &TimeScript::pausePlay);
    reg.bind("TimeScript.forcePause", &TimeScript::forcePause);
    reg.bind("TimeScript.returnPausePlay", &TimeScript::returnPausePlay);
    reg.bind("TimeScript.changeSpeed", &TimeScript::changeSpeed);
    // Run from the console, these five fire their events without moving the date.
    reg.bind("TimeScript.dailyEvents", &TimeScript::dailyEvents);
    reg.bind("TimeScript.midMonthlyEvents", &TimeScript::midMonthlyEvents);
    reg.bind("TimeScript.monthlyEvents", &TimeScript::monthlyEvents);
    reg.bind("TimeScript.quarterlyEvents", &TimeScript::quarterlyEvents);
    reg.bind("TimeScript.yearlyEvents", &TimeScript::yearlyEvents);
    // Negative counts are kept out because division rounds toward zero: -1 would give month 0 and
    // day -1, which an unsigned byte holds as 255.
    reg.bind("TimeScript.loadTime", &TimeScript::loadTime, {eng::named("day count").within(0, INT32_MAX)});
    reg.bind("TimeScript.updateTimeUI", &TimeScript::updateTimeUI, {eng::orElse(false)});
    reg.bind("TimeScript.getMonthName", &TimeScript::getMonthName, {eng::named("month")});
    reg.dump("TimeScript", [this] {
        Json j = Json::object();
        j.set("totalDays", totalDays);
        j.set("totalMonths", totalMonths);
        j.set("totalYears", totalYears);
        j.set("currentMonth", currentMonth);
        j.set("currentDay", currentDay);
        j.set("play", play);
        j.set("oldPlay", oldPlay);
        j.set("forced", forced);
        j.set("timeSpeed", timeSpeed);
        j.set("normalTimeSpeed", normalTimeSpeed);
        Json names = Json::array();
        for (const auto& n : monthNames) names.push(n);
        j.set("monthNames", names);
        return j;
    });
}
