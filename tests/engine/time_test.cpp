// Game time, the fixed physics step, delayed calls and routines.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/recorder.h"

namespace kb::test {
namespace {

struct Timed : ::testing::Test {
    Engine engine;
    Recorder& rec = engine.create_object("Timer").add_component<Recorder>();
};

TEST_F(Timed, FixedStepsFollowScaledTimeAndAreCappedAfterAStall) {
    engine.run_frames(60);
    EXPECT_EQ(rec.fixed_updates, 50) << "one second at 60 Hz is 50 steps of 0.02 s";
    engine.time().set_time_scale(0.0f);
    engine.run_frames(60);
    EXPECT_EQ(rec.fixed_updates, 50) << "time scale 0 stops the physics step";
    engine.time().set_time_scale(0.5f);
    engine.run_frames(60);
    EXPECT_EQ(rec.fixed_updates, 75);
    engine.time().set_time_scale(1.0f);
    engine.step(5.0f);
    EXPECT_EQ(rec.fixed_updates, 75 + GameTime::kMaxStepsPerFrame);
    EXPECT_EQ(engine.time().frame_count(), 181);
}

// A slow machine's long frames are played in full, as fixed steps, so the game runs at the
// right speed rather than in slow motion: about two seconds of frames of each length give as
// much game time and a step for every 0.02 s of it.
TEST(GameTimeSteps, LongFramesUpToTheCapArePlayedInFull) {
    for (float frame : {1.0f / 60.0f, 0.1f, 0.2f, 0.24f}) {
        Engine engine;
        Recorder& rec = engine.create_object("Timer").add_component<Recorder>();
        const int frames = static_cast<int>(2.0f / frame + 0.5f);
        engine.run_frames(frames, frame);
        const double played = static_cast<double>(frames) * frame;
        EXPECT_NEAR(engine.time().time(), played, 0.001) << frame;
        EXPECT_NEAR(rec.fixed_updates, played / GameTime::kFixedDelta, 1.0) << frame;
    }
}

TEST_F(Timed, AHeldClockStandsStillAndGivesBackTheGamesOwnScale) {
    engine.run_frames(30);
    const double before = engine.time().time();
    engine.time().set_held(true);
    engine.run_frames(60);
    EXPECT_EQ(engine.time().time_scale(), 0.0f);
    EXPECT_EQ(engine.time().time(), before) << "no game time passes while held";
    EXPECT_EQ(rec.fixed_updates, 25);
    // The game pauses while held: letting go keeps the pause, and its resume counts once
    // the clock is let go.
    engine.time().set_time_scale(0.0f);
    engine.time().set_held(false);
    engine.run_frames(30);
    EXPECT_EQ(engine.time().time(), before);
    engine.time().set_held(true);
    engine.time().set_time_scale(1.0f);
    engine.run_frames(30);
    EXPECT_EQ(engine.time().time_scale(), 0.0f) << "the game's resume waits for the let-go";
    EXPECT_EQ(engine.time().time(), before);
    engine.time().set_held(false);
    engine.run_frames(60);
    EXPECT_EQ(engine.time().time_scale(), 1.0f);
    EXPECT_EQ(rec.fixed_updates, 75);
}

TEST_F(Timed, DelayedCallsCountScaledTime) {
    struct Case {
        float scale;
        int frames_before;  // frames after which the call has not yet run
        int frames_due;     // frames after which it has
    };
    for (const Case& c : {Case{1.0f, 29, 30}, Case{0.5f, 59, 60}}) {
        rec.pings = 0;
        engine.time().set_time_scale(c.scale);
        rec.invoke("Ping", 0.5f);
        engine.run_frames(c.frames_before);
        EXPECT_EQ(rec.pings, 0) << "scale " << c.scale;
        engine.run_frames(c.frames_due - c.frames_before);
        EXPECT_EQ(rec.pings, 1) << "scale " << c.scale;
    }
    engine.time().set_time_scale(0.0f);
    rec.invoke("Ping", 0.1f);
    engine.run_frames(600);
    EXPECT_EQ(rec.pings, 1) << "time scale 0 holds delayed calls";
    EXPECT_TRUE(rec.is_invoking("Ping"));
    engine.time().set_time_scale(1.0f);
    engine.run_frames(6);
    EXPECT_EQ(rec.pings, 2);
}

TEST_F(Timed, DuplicatesRunTwiceCancellingDropsThemAndArgumentsArrive) {
    rec.invoke("Ping", 0.1f);
    rec.invoke("Ping", 0.1f);
    rec.invoke("Add", 0.05f, 4);
    engine.run_frames(10);
    EXPECT_EQ(rec.pings, 2);
    EXPECT_EQ(rec.total, 4);

    rec.invoke("Ping", 0.1f);
    rec.invoke("Add", 0.1f, 1);
    rec.cancel_invoke("Ping");
    EXPECT_FALSE(rec.is_invoking("Ping"));
    EXPECT_TRUE(rec.is_invoking("Add"));
    engine.run_frames(10);
    EXPECT_EQ(rec.pings, 2);
    EXPECT_EQ(rec.total, 5);

    rec.invoke_repeating("Ping", 0.0f, 0.25f);
    engine.run_frames(50);  // calls at 0, 0.25, 0.5 and 0.75 s
    EXPECT_EQ(rec.pings, 2 + 4);
    rec.cancel_invoke();
    engine.run_frames(60);
    EXPECT_EQ(rec.pings, 6);
}

TEST_F(Timed, ACallOnADestroyedComponentIsDroppedButADisabledOneStillGetsIt) {
    auto& other = engine.create_object("Other").add_component<Recorder>();
    other.invoke("Ping", 0.1f);
    engine.destroy(other.game_object());
    rec.set_enabled(false);
    rec.invoke("Ping", 0.1f);
    engine.run_frames(20);  // `other` is freed now; its call must not reach it
    EXPECT_EQ(rec.pings, 1);
}

class Blinker : public Recorder {
  public:
    Routine Blink() {
        ++blinks;
        co_await WaitSeconds{0.5f};
        ++blinks;
        co_await NextFrame{};
        ++blinks;
    }
    int blinks = 0;
};

TEST(Routines, RunAtOnceThenWaitInGameTimeAndStopWhenTheObjectIsSwitchedOff) {
    Engine engine;
    auto& b = engine.create_object("Lamp").add_component<Blinker>();
    b.start_routine(b.Blink());
    EXPECT_EQ(b.blinks, 1);
    engine.run_frames(29);
    EXPECT_EQ(b.blinks, 1);
    engine.run_frames(1);
    EXPECT_EQ(b.blinks, 2);
    engine.run_frames(1);
    EXPECT_EQ(b.blinks, 3);
    EXPECT_EQ(engine.scheduler().routine_count(), 0u);

    b.start_routine(b.Blink());
    b.game_object().set_active(false);
    engine.run_frames(60);
    b.game_object().set_active(true);
    engine.run_frames(60);
    EXPECT_EQ(b.blinks, 4);
}

// A routine that, once resumed, stops its own routines in one of the ways a game can.
class SelfStopper : public Recorder {
  public:
    enum class How { StopAllRoutines, SwitchOwnObjectOff };
    Routine Run(How how) {
        co_await NextFrame{};
        ++reached;
        if (how == How::StopAllRoutines) {
            stop_all_routines();
        } else {
            game_object().set_active(false);
        }
        ++reached;  // it runs on to its next wait
        co_await NextFrame{};
        ++reached;  // and no further
    }
    int reached = 0;
};

TEST(Routines, ARoutineThatStopsItselfRunsOnToItsNextWaitAndNoFurther) {
    for (SelfStopper::How how :
         {SelfStopper::How::StopAllRoutines, SelfStopper::How::SwitchOwnObjectOff}) {
        SCOPED_TRACE(how == SelfStopper::How::StopAllRoutines ? "stop_all_routines"
                                                              : "object switched off");
        Engine engine;
        auto& s = engine.create_object("Stopper").add_component<SelfStopper>();
        s.start_routine(s.Run(how));
        engine.run_frames(2);
        EXPECT_EQ(s.reached, 2);
        EXPECT_EQ(engine.scheduler().routine_count(), 0u);
        s.game_object().set_active(true);
        engine.run_frames(3);
        EXPECT_EQ(s.reached, 2);
    }
}

}  // namespace
}  // namespace kb::test
