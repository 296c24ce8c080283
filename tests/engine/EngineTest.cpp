/*
 * Checks small engine parts one at a time: JSON text, random draws, rounding, the coroutine
 * scheduler, panel hit tests, the audio queue and the scene tree. Each test builds its own objects
 * and drives them by direct calls, so no state passes from one test to another. Time in the
 * scheduler tests moves only through advance(), which is why they can demand exact microseconds.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Json.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/UiModel.h"

using eng::Json;

TEST(Json, RoundTripsValuesAndKeepsMemberOrder) {
    Json j;
    ASSERT_TRUE(Json::parse(R"({"b":1,"a":[true,null,"x\n\u00e9"],"c":-2.5})", j));
    EXPECT_EQ(j.dump(), "{\"b\":1,\"a\":[true,null,\"x\\n\xC3\xA9\"],\"c\":-2.5}");
    Json k;
    ASSERT_TRUE(Json::parse(j.dump(), k));
    EXPECT_EQ(j, k);
}

TEST(Json, RejectsMalformedText) {
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "\"abc", "01x", "[1] 2", "\"\\q\""}) {
        Json j;
        EXPECT_FALSE(Json::parse(bad, j)) << bad;
    }
}

TEST(Json, FloatsPrintShortest) {
    // A float widened to double would print 0.30000001192092896; the dump must keep to the digits
    // a float needs.
    EXPECT_EQ(Json(0.3f).dump(), "0.3");
    EXPECT_EQ(Json(0.075f).dump(), "0.075");
    EXPECT_EQ(Json(static_cast<uint8_t>(200)).dump(), "200");
}

TEST(Random, ValueStaysInClosedUnitIntervalAndRangeCoversEnds) {
    eng::Random r(42);
    int seen[5] = {};
    for (int i = 0; i < 20000; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        int k = r.range(1, 5);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 5);
        seen[k - 1]++;
    }
    // 20000 draws over 5 values give 4000 each with a standard deviation near 57, so 300 leaves
    // about five deviations of slack.
    for (int c : seen) EXPECT_NEAR(c, 4000, 300);
}

TEST(Random, SameSeedSameDraws) {
    eng::Random a(7), b(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(Random, RoundsHalfToEven) {
    EXPECT_EQ(eng::roundHalfEven(2.5), 2);
    EXPECT_EQ(eng::roundHalfEven(3.5), 4);
    EXPECT_EQ(eng::roundHalfEven(-2.5), -2);
    EXPECT_EQ(eng::roundHalfEven(2.6), 3);
}

namespace {
eng::Routine ticker(std::vector<std::pair<char, eng::Micros>>& log, char name, double period, int n) {
    for (int i = 0; i < n; ++i) {
        co_await eng::wait(period);
        log.push_back({name, eng::currentScheduler()->now()});
    }
}
}  // namespace

TEST(Scheduler, RoutinesWakeInTimeOrderWithTiesByStartOrder) {
    eng::Scheduler s;
    std::vector<std::pair<char, eng::Micros>> log;
    s.start(ticker(log, 'a', 0.3, 3));
    s.start(ticker(log, 'b', 0.15, 4));
    s.advance(eng::toMicros(0.9));
    // Both routines are due at 300000 and at 600000, and a, started first, logs first. The wake at
    // 900000 falls exactly on the end of the advance and still counts.
    std::vector<std::pair<char, eng::Micros>> want = {{'b', 150000}, {'a', 300000}, {'b', 300000},
                                                      {'b', 450000}, {'a', 600000}, {'b', 600000},
                                                      {'a', 900000}};
    EXPECT_EQ(log, want);
}

TEST(Scheduler, StoppedRoutineNeverResumesAndFixedStepsRunFiftyPerSecond) {
    eng::Scheduler s;
    std::vector<std::pair<char, eng::Micros>> log;
    int id = s.start(ticker(log, 'a', 0.1, 100));
    int fixed = 0;
    s.onFixedStep([&] { ++fixed; });
    s.advance(eng::toMicros(0.25));
    s.stop(id);
    s.advance(eng::toMicros(1.0));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(s.running(id));
    // 1.25 seconds at 50 steps a second is 62.5, and the half step does not run. Stopping the
    // routine leaves the fixed steps going.
    EXPECT_EQ(fixed, 62);
}

TEST(UiModel, ShowingAgainCountsAndHitTestsSeeOnlyShownPanelsOfTheirLayer) {
    eng::UiModel ui;
    auto& p = ui.panel("bar");
    p.layer = "main";
    p.x = 10;
    p.y = 20;
    p.w = 100;
    p.h = 50;
    EXPECT_FALSE(ui.hits("main", 50, 40)) << "hidden";
    ui.show("bar");
    ui.show("bar");
    EXPECT_EQ(p.shows, 1u) << "already shown: no new appearance";
    EXPECT_TRUE(ui.hits("main", 50, 40));
    // The right and bottom edges belong to the panel: 10 + 100 = 110 and 20 + 50 = 70 hit, 111
    // misses.
    EXPECT_TRUE(ui.hits("main", 110, 70));
    EXPECT_FALSE(ui.hits("main", 111, 40));
    EXPECT_FALSE(ui.hits("popups", 50, 40));
    ui.hide("bar");
    ui.show("bar");
    EXPECT_EQ(p.shows, 2u);
    ui.hitTest = [](const std::string&, float, float) { return false; };
    EXPECT_FALSE(ui.hits("main", 50, 40)) << "a front end's own hit test decides";
}

TEST(Audio, StoppingTheEffectsChannelDropsWhatIsPending) {
    eng::Audio a;
    a.playOneShot("x");
    a.stopEffects();
    a.playOneShot("y");
    EXPECT_EQ(a.pending, (std::vector<std::string>{"y"}));
    EXPECT_EQ(a.history, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(a.effectsStops, 1);
}

TEST(Scene, DestroyTakesTheWholeSubtreeAndNothingElse) {
    eng::Scene s;
    int a = s.create("a", "container");
    int b = s.create("b", "bld:0", a);
    int c = s.create("c", "rubble:0", b);
    int d = s.create("d", "bld:1");
    s.destroy(b);
    EXPECT_EQ(s.get(b), nullptr);
    EXPECT_EQ(s.get(c), nullptr) << "a child goes with its parent";
    EXPECT_NE(s.get(a), nullptr);
    EXPECT_NE(s.get(d), nullptr);
    int e = s.create("e", "bld:2", a);
    s.destroy(a);
    EXPECT_EQ(s.get(e), nullptr);
    // Only d is left, as it was created without a parent.
    EXPECT_EQ(s.size(), 1u);
    s.destroy(12345);  // unknown ids are ignored
    EXPECT_EQ(s.size(), 1u);
}
