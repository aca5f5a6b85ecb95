// The runtime's real clock following a monotonic clock (the window's run), and the
// fixed-step pacer of the window's loop, against a clock the test moves by hand.
#include <gtest/gtest.h>

#include "engine/services/clock.hpp"
#include "engine/step_pacer.hpp"
#include "tests/engine/test_support.hpp"

using namespace engine;
using enginetest::Stage;

namespace {

struct HandClock : MonotonicClock {
    double now = 0;
    double NowSeconds() override { return now; }
};

class Waiter : public Component {
public:
    static constexpr const char* kTypeName = "Waiter";
    std::string_view TypeName() const override { return kTypeName; }
};

Task RealWait(double seconds, bool* done) {
    co_await WaitRealSeconds{seconds};
    *done = true;
}

Task ScaledWait(double seconds, bool* done) {
    co_await WaitSeconds{seconds};
    *done = true;
}

struct ClockStage {
    Stage s;
    HandClock clock;
    Waiter* waiter = nullptr;
    ClockStage() {
        s.Screen("T", R"(<node name="Root"/>)");
        s.Load("T");
        waiter = s.runtime->Find("Root")->AddComponent<Waiter>();
    }
    Runtime& rt() { return *s.runtime; }
};

TEST(RealClock, WithoutAClockRealTimeIsFramesOverSixty) {
    ClockStage c;
    c.rt().RunFrames(90);
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledTime, 1.5);
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledDeltaTime, Time::kStep);
}

TEST(RealClock, AStallShowsAsOneLongFrameWhileScaledTimeStepsOnce) {
    ClockStage c;
    c.rt().RunFrames(60);  // start-up on frames: 1 s
    c.clock.now = 5000;
    c.rt().FollowRealClock(&c.clock);
    bool realDone = false, scaledDone = false;
    c.waiter->StartCoroutine(RealWait(600, &realDone));
    c.waiter->StartCoroutine(ScaledWait(600, &scaledDone));

    c.clock.now += 0.25;  // a slow frame
    c.rt().Step();
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledTime, 1.25);
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledDeltaTime, 0.25);

    const double scaledBefore = c.rt().time().time;
    c.clock.now += 3600;  // the process was stopped for an hour
    c.rt().Step();
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledTime, 3601.25);
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledDeltaTime, 3600);
    EXPECT_NEAR(c.rt().time().time - scaledBefore, Time::kStep, 1e-9);
    EXPECT_TRUE(realDone) << "a real-time wait ends on the first frame after the gap";
    EXPECT_FALSE(scaledDone) << "scaled time did not jump";

    // A clock that steps back does not turn real time back.
    c.clock.now -= 10;
    c.rt().Step();
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledTime, 3601.25);
    EXPECT_DOUBLE_EQ(c.rt().time().unscaledDeltaTime, 0);

    // Let go of the clock: frames count again from where real time got to.
    c.rt().FollowRealClock(nullptr);
    c.rt().RunFrames(60);
    EXPECT_NEAR(c.rt().time().unscaledTime, 3602.25, 1e-9);
}

TEST(StepPacer, StepsAtSixtyAndBoundsTheBurstAfterAStall) {
    StepPacer pacer(100.0);
    struct Row {
        double now;
        int steps;
        std::int64_t total;
    };
    const Row rows[] = {
        {100.0, 0, 0},
        {100.0 + 1.0 / 60, 1, 1},
        {100.0 + 1.5 / 60, 0, 1},  // the next step is not due yet
        {100.5, 29, 30},           // a half-second frame is caught up whole
        {101.5, 30, 90},           // one second late: the last 30 steps only
        {3700.0, 30, 216000},      // an hour: still 30, the rest is not replayed
        {3700.0 + 1.0 / 60, 1, 216001},
        {3699.0, 0, 216001},  // a clock read that goes back runs nothing
    };
    for (const Row& r : rows) {
        EXPECT_EQ(pacer.TakeDue(r.now), r.steps) << "at " << r.now;
        EXPECT_EQ(pacer.taken(), r.total) << "at " << r.now;
    }
    // After the burst the next step is one step after the last one run, not hours ago.
    EXPECT_NEAR(pacer.NextStepAt(), 3700.0 + 2.0 / 60, 1e-6);
}

TEST(StepPacer, TheWindowLoopAfterAnHourAwayStepsLittleAndShowsTheWholeGap) {
    // The loop of the window, with the runtime following the same clock.
    ClockStage c;
    c.clock.now = 50;
    c.rt().FollowRealClock(&c.clock);
    StepPacer pacer(c.clock.now);
    auto wake = [&](double at) {
        c.clock.now = at;
        int steps = pacer.TakeDue(c.clock.now);
        for (int i = 0; i < steps; ++i) c.rt().Step();
        return steps;
    };
    int steps = 0;
    for (int i = 1; i <= 60; ++i) steps += wake(50 + i / 60.0);
    EXPECT_EQ(steps, 60);
    EXPECT_NEAR(c.rt().time().unscaledTime, 1.0, 1e-9);
    const std::int64_t frames = c.rt().time().frameCount;
    const double scaled = c.rt().time().time;
    EXPECT_EQ(wake(51 + 3600), StepPacer::kMaxCatchUp);
    EXPECT_EQ(c.rt().time().frameCount - frames, StepPacer::kMaxCatchUp);
    EXPECT_NEAR(c.rt().time().time - scaled, StepPacer::kMaxCatchUp * Time::kStep, 1e-9);
    EXPECT_NEAR(c.rt().time().unscaledTime, 3601.0, 1e-9);
}

}  // namespace
