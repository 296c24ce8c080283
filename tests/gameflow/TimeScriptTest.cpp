// The game clock: calendar rules, the fan-out's order, pause, forced pause, speed and the display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TestUtil.h"
#include "citylife/WalkerScript.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "tutorial/TutorialScript.h"

namespace {

// A started game whose clock runs freely: no tutorial, no forced pause.
struct Clock : ::testing::Test {
    // Must stay the first member: members are built in the order they are declared, and the
    // reference below needs the game's clock to exist already.
    testutil::ConsoleGame g{"clock"};
    TimeScript& t = *TimeScript::r;
    std::vector<std::string> events;

    // Takes the tutorial and its pause out of the way, then records each event except "daily" with
    // the month at the moment it is sent. Reading the month inside the callback is what makes the
    // passing value 13 of a year roll visible.
    void SetUp() override {
        TutorialScript::r->tutorialActive = false;
        t.play = true;
        t.forced = false;
        t.onEvent = [this](const char* e) {
            if (std::string(e) != "daily")
                events.push_back(std::string(e) + "@" + std::to_string(t.currentMonth));
        };
    }
    // The day runs up to 30 inclusive, because day 30 lasts one tick before the month rolls to day
    // 1. Total day 30 is month 0, day 30; total day 31 is month 1, day 1, and 30 * 1 + 1 = 31. A
    // failed ASSERT leaves only this helper, not the calling test.
    void expectCalendarRule() {
        ASSERT_EQ(t.totalDays, 30 * t.totalMonths + t.currentDay) << "day " << t.totalDays;
        ASSERT_EQ(t.currentMonth, t.totalMonths % 12 + 1) << "day " << t.totalDays;
        ASSERT_GE(t.currentDay, 0);
        ASSERT_LE(t.currentDay, 30);
    }
};

TEST_F(Clock, CalendarRuleHoldsAfterEveryTickAndOnlyTheFirstMonthLasts31Ticks) {
    t.loadTime(0);
    EXPECT_EQ(t.currentDay, 0);
    EXPECT_EQ(t.currentMonth, 1);
    std::vector<int> monthLengths;
    int ticksThisMonth = 0;
    // 781 ticks are 31 for the first month and 25 * 30 for the rest, so the last tick makes the
    // 26th roll. The first month is longer because it starts on day 0, the later ones on day 1.
    for (int i = 0; i < 30 * 26 + 1; ++i) {
        int32_t before = t.totalMonths;
        t.tickOnce();
        ++ticksThisMonth;
        expectCalendarRule();
        if (t.totalMonths != before) {
            monthLengths.push_back(ticksThisMonth);
            ticksThisMonth = 0;
        }
    }
    ASSERT_GE(monthLengths.size(), 26u);
    EXPECT_EQ(monthLengths[0], 31);
    for (size_t i = 1; i < monthLengths.size(); ++i) EXPECT_EQ(monthLengths[i], 30) << "month " << i;
}

TEST_F(Clock, LoadTimeSetsTheCalendarFromADayCount) {
    struct Case {
        int32_t days;
        int32_t months;
        int month;
        int day;
    };
    // A load divides by 30, so day 30 becomes day 0 of the second month, while ticking there shows
    // day 30 of the first. Both keep the calendar rule. The last case is 435 days: 14 months and
    // 15 days, and 14 % 12 + 1 = 3.
    for (Case c : {Case{0, 0, 1, 0}, Case{29, 0, 1, 29}, Case{30, 1, 2, 0}, Case{359, 11, 12, 29},
                   Case{360, 12, 1, 0}, Case{30 * 14 + 15, 14, 3, 15}}) {
        t.totalYears = 7;
        t.loadTime(c.days);
        EXPECT_EQ(t.totalDays, c.days);
        EXPECT_EQ(t.totalMonths, c.months) << c.days;
        EXPECT_EQ(t.currentMonth, c.month) << c.days;
        EXPECT_EQ(t.currentDay, c.day) << c.days;
        EXPECT_EQ(t.totalYears, 7) << "a load leaves the run's year count alone";
    }
}

TEST_F(Clock, YearRollRunsMonthlyWithMonth13ThenYearlyAndNoQuarterly) {
    t.loadTime(30 * 11 + 29);  // the last day of December, month index 11
    int32_t years = t.totalYears;
    t.tickOnce();  // day 30
    t.tickOnce();  // day 31 rolls
    // The monthly event goes out while the month still reads 13; it is set back to 1 before the
    // yearly one. Code that handles the monthly event must therefore cope with 13.
    EXPECT_EQ(events, (std::vector<std::string>{"monthly@13", "yearly@1"}));
    EXPECT_EQ(t.currentMonth, 1);
    EXPECT_EQ(t.currentDay, 1);
    EXPECT_EQ(t.totalMonths, 12);
    EXPECT_EQ(t.totalYears, years + 1);
}

TEST_F(Clock, QuarterlyEventsFollowTheMonthlyOnesInMarchJuneSeptemberDecember) {
    t.loadTime(0);
    // 361 ticks make 12 rolls, the last of them the year roll. That one brings no quarterly event,
    // so the four come from the rolls into months 3, 6, 9 and 12.
    for (int i = 0; i < 31 + 30 * 11; ++i) t.tickOnce();
    std::vector<std::string> quarters, mids;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("quarterly", 0) == 0) {
            quarters.push_back(events[i]);
            ASSERT_GT(i, 0u);
            EXPECT_EQ(events[i - 1].substr(0, 8), "monthly@");
        }
        if (events[i].rfind("midMonthly", 0) == 0) mids.push_back(events[i]);
    }
    EXPECT_EQ(quarters,
              (std::vector<std::string>{"quarterly@3", "quarterly@6", "quarterly@9", "quarterly@12"}));
    EXPECT_EQ(mids.size(), 12u) << "once a month, on day 15";
}

TEST_F(Clock, FrameRateIsMeasuredAgainAtEveryThirdYearRollOfTheRun) {
    t.loadTime(0);
    // The count of years rolled in this run decides, and not the date. loadTime leaves that count
    // alone, so the test can jump from one December to the next.
    t.totalYears = 0;
    std::vector<bool> asked;
    for (int year = 1; year <= 6; ++year) {
        // Cleared in each round, so a request left from an earlier year cannot be taken for a new
        // one.
        GlobalScript::r->checkFps = false;
        t.loadTime(30 * 12 * year - 1);  // day 29 of December
        t.tickOnce();
        t.tickOnce();
        ASSERT_EQ(t.totalYears, year);
        asked.push_back(GlobalScript::r->checkFps);
    }
    EXPECT_EQ(asked, (std::vector<bool>{false, false, true, false, false, true}));
}

TEST_F(Clock, ADay15LoadDoesNotRepeatTheMidMonthEvents) {
    t.loadTime(30 * 4 + 15);
    // The mid-month events belong to the tick that arrives at day 15. After a load on that day the
    // next tick leads to 16, so they are not sent twice.
    t.tickOnce();
    EXPECT_EQ(t.currentDay, 16);
    EXPECT_TRUE(events.empty());
}

TEST_F(Clock, TheRoutineTicksEveryPeriodOnlyWhilePlayingAndPicksUpASpeedChangeAtTheNextWait) {
    int32_t d0 = t.totalDays;
    g.game->advance(0.3 * 10);
    EXPECT_EQ(t.totalDays - d0, 10);

    t.play = false;
    g.game->advance(0.3 * 5);
    EXPECT_EQ(t.totalDays - d0, 10) << "a paused clock keeps waking and does nothing";
    t.play = true;

    // The wait already under way keeps its 0.3 s; the next ones are 0.075 s.
    t.changeSpeed();
    EXPECT_FLOAT_EQ(t.timeSpeed, 0.075f);
    g.game->advance(0.3 + 0.075 * 8);
    EXPECT_EQ(t.totalDays - d0, 10 + 1 + 8);
}

TEST_F(Clock, SpeedToggleIsExactBothWaysAndScalesTheWalkers) {
    float walk = WalkerScript::r->walkSpeed;
    auto label = [&] { return eng::Engine::r->ui.panel(TimeScript::displayPanel).label("speed").text; };
    t.changeSpeed();
    // Compared exactly on purpose: repeated toggling must not let the speed drift. The walkers go
    // four times as fast because 0.3 / 0.075 = 4.
    EXPECT_EQ(t.timeSpeed, 0.075f);
    EXPECT_EQ(WalkerScript::r->walkSpeed, walk * 4);
    EXPECT_EQ(label(), "Fast speed");
    t.changeSpeed();
    EXPECT_EQ(t.timeSpeed, 0.3f);
    EXPECT_EQ(WalkerScript::r->walkSpeed, walk);
    EXPECT_EQ(label(), "Normal speed");
}

TEST_F(Clock, ForcedPausesRememberThePlayStateAndBlockThePauseButton) {
    t.forcePause();
    EXPECT_FALSE(t.play);
    EXPECT_TRUE(t.forced);
    t.pausePlay();
    EXPECT_FALSE(t.play) << "the pause button does nothing while forced";
    t.returnPausePlay();
    EXPECT_TRUE(t.play);
    EXPECT_FALSE(t.forced);

    // A second forced pause remembers the paused state, so the clock stays paused afterwards.
    t.forcePause();
    // The clock is already stopped here, so this call overwrites the remembered state with
    // "paused". Forced pauses do not nest: a single returnPausePlay ends both.
    t.forcePause();
    EXPECT_FALSE(t.oldPlay);
    t.returnPausePlay();
    EXPECT_FALSE(t.play);
    EXPECT_FALSE(t.forced);
}

TEST_F(Clock, EarlyTutorialStepsRefuseThePauseButCanResume) {
    auto& tut = *TutorialScript::r;
    tut.tutorialActive = true;
    // Steps 0 and 8 are the ends of the range that refuses a pause; step 9, checked below, is the
    // first that allows it.
    for (int step : {0, 8}) {
        tut.currentStep = step;
        t.play = true;
        std::string out = g.run("key Space\n");
        EXPECT_TRUE(t.play) << "step " << step;
        EXPECT_NE(out.find(R"({"notice":"infoBox","text":"Can't pause right now!"})"), std::string::npos)
            << out;
        t.play = false;
        t.pausePlay();
        EXPECT_TRUE(t.play) << "pressing it while paused resumes";
    }
    tut.currentStep = 9;
    t.pausePlay();
    EXPECT_FALSE(t.play);
}

TEST_F(Clock, MonthNamesForAnyWholeNumber) {
    struct Case {
        int32_t m;
        const char* name;
    };
    // The remainder of a negative number is negative in C++, so it has to be shifted into 0 to 11:
    // -1 gives 11, December. INT32_MAX leaves 7, August; INT32_MIN leaves -8, which becomes 4,
    // May.
    for (Case c : {Case{0, "January"}, Case{11, "December"}, Case{12, "January"}, Case{23, "December"},
                   Case{5, "June"}, Case{-1, "December"}, Case{-12, "January"}, Case{-13, "December"},
                   Case{INT32_MAX, "August"}, Case{INT32_MIN, "May"}})
        EXPECT_EQ(t.getMonthName(c.m), c.name) << c.m;
}

TEST_F(Clock, TimeDisplayShowsPlayStateMonthAndLeavesMonth13Alone) {
    auto& ui = eng::Engine::r->ui;
    auto& p = ui.panel(TimeScript::displayPanel);
    t.loadTime(30 * 3 + 4);
    t.pausePlay();
    EXPECT_EQ(p.label("month").text, "April");
    EXPECT_FALSE(p.image("playing").visible);
    EXPECT_TRUE(p.image("paused").visible);
    EXPECT_TRUE(ui.shown(TimeScript::pauseOverlayPanel));
    t.pausePlay();
    EXPECT_TRUE(p.image("playing").visible);
    EXPECT_FALSE(p.image("paused").visible);
    EXPECT_FALSE(ui.shown(TimeScript::pauseOverlayPanel));

    // The 3 differs from the day set below, so an update during month 13 would show. The display
    // has to skip that passing month, which has no place in the calendar, and keep both the name
    // and the slider.
    p.slider("day").value = 3;
    t.currentMonth = 13;
    t.currentDay = 1;
    t.updateTimeUI(true);
    EXPECT_EQ(p.label("month").text, "April");
    EXPECT_EQ(p.slider("day").value, 3);
    t.currentMonth = 5;
    t.updateTimeUI(true);
    EXPECT_EQ(p.label("month").text, "May");
    EXPECT_EQ(p.slider("day").value, 1);
}

TEST_F(Clock, ConsoleTickAndDumpFollowTheCalendar) {
    t.loadTime(0);
    // From day 0, 31 ticks are just enough for the first roll, so the dump shows 31 days in total
    // but day 1 of month 2.
    eng::Json j = g.jsonWith("tick 31\ndump TimeScript\n", "dump");
    ASSERT_TRUE(j.isObject()) << g.out.str();
    const eng::Json& v = j["value"];
    EXPECT_EQ(v["totalMonths"].asInt(), 1);
    EXPECT_EQ(v["totalDays"].asInt(), 31);
    EXPECT_EQ(v["currentDay"].asInt(), 1);
    EXPECT_EQ(v["currentMonth"].asInt(), 2);
    g.run("key Tab\n");
    EXPECT_EQ(t.timeSpeed, 0.075f);
}

}  // namespace
