// The parking aids in the real gameplay scene: sensors that beep faster as a barrier nears and
// hold a steady tone close up, guide lines behind the car in reverse that bend with the
// steering, and the switches that turn each off for the run.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/ui/text.h"
#include "vehicle_controls/gameplay_fixture.h"
#include "vehicle_controls/parking_aid_switches.h"
#include "vehicle_controls/parking_sensors.h"
#include "vehicle_controls/reverse_guide.h"

namespace kb::test {
namespace {

class ParkingAids : public GameplayFixture {
  protected:
    GameObject& car() { return General::Instance->thisCarController->game_object(); }
    ParkingSensors& sensors() { return *car().get_component<ParkingSensors>(); }
    int beeps() { return engine.system<AudioSystem>()->play_count("sensor_beep"); }
    // Puts the car, at rest, with its rear bumper `gap` metres from level 1's south wall.
    void back_up_to_wall(float gap) {
        const float half_length = 0.5f * sensors().bodySize.z;
        Transform& t = car().transform();
        t.set_position({0.0f, t.position().y, wall_face_ + half_length + gap});
        frames(2);
    }
    float wall_face_ = 0.0f;  // z of the inner face of level 1's south wall
};

TEST(SensorInterval, QuickensAsTheGapClosesAndHoldsUnderThirtyCentimetres) {
    ParkingSensors s;
    EXPECT_EQ(s.interval_for(-1.0f), 0.0f);
    EXPECT_EQ(s.interval_for(s.range + 0.01f), 0.0f);
    EXPECT_FLOAT_EQ(s.interval_for(s.range), s.slowestInterval);
    float last = s.interval_for(s.range);
    for (float d = s.range - 0.1f; d > s.steadyDistance; d -= 0.1f) {
        const float i = s.interval_for(d);
        EXPECT_LT(i, last) << d;
        last = i;
    }
    // Steady: one beep after another with no gap between them.
    EXPECT_LT(s.interval_for(0.2f), s.quickestInterval);
    EXPECT_EQ(s.interval_for(0.2f), s.interval_for(0.05f));
}

TEST(GuidePath, RunsStraightBackOrBendsTowardTheSteeredSide) {
    const Vec2 straight = ReverseGuide::path_point(3.0f, 0.0f, 0.0f, 2.6f);
    EXPECT_NEAR(straight.x, 0.0f, 1e-5f);
    EXPECT_NEAR(straight.y, -3.0f, 1e-5f);
    EXPECT_NEAR(ReverseGuide::path_point(0.0f, 0.85f, 30.0f, 2.6f).x, 0.85f, 1e-5f);
    // Steered right, the rear swings to the right as it backs up; left, to the left.
    EXPECT_GT(ReverseGuide::path_point(3.0f, 0.0f, 30.0f, 2.6f).x, 0.5f);
    EXPECT_LT(ReverseGuide::path_point(3.0f, 0.0f, -30.0f, 2.6f).x, -0.5f);
    // Every point of the path lies on the turning circle round its centre.
    const float radius = 2.6f / std::tan(glm::radians(30.0f));
    for (float s = 0.5f; s < 6.0f; s += 0.5f) {
        const Vec2 p = ReverseGuide::path_point(s, 0.0f, 30.0f, 2.6f);
        EXPECT_NEAR(glm::length(p - Vec2(radius, 0.0f)), radius, 1e-3f) << s;
    }
}

TEST_F(ParkingAids, TheRearSensorsMeasureTheWallAndBeepFasterCloseUp) {
    open();
    frames(1);
    EXPECT_LT(sensors().nearest(), 0.0f);  // nothing within range at the start
    const int before = beeps();
    seconds(2.0f);
    EXPECT_EQ(beeps(), before);

    // Level 1's lot ends at z = -25; its wall stands just inside. The first reading finds
    // the wall's face exactly.
    wall_face_ = -25.0f;
    back_up_to_wall(1.2f);
    ASSERT_GT(sensors().nearest(), 0.0f) << "the wall is not where level 1 puts it";
    wall_face_ += 1.2f - sensors().nearest();  // measured from the bumper
    back_up_to_wall(1.2f);
    EXPECT_NEAR(sensors().nearest(), 1.2f, 0.05f);

    int far_beeps = beeps();
    seconds(2.0f);
    far_beeps = beeps() - far_beeps;
    back_up_to_wall(0.6f);
    int near_beeps = beeps();
    seconds(2.0f);
    near_beeps = beeps() - near_beeps;
    back_up_to_wall(0.15f);
    int steady = beeps();
    seconds(2.0f);
    steady = beeps() - steady;
    EXPECT_GE(far_beeps, 2);
    EXPECT_GT(near_beeps, far_beeps + 2);
    EXPECT_GE(steady, 20);  // one a beep's length, to the next whole frame

    ParkingSensors::enabled = false;
    const int off = beeps();
    seconds(1.0f);
    EXPECT_EQ(beeps(), off);
}

TEST_F(ParkingAids, GuideLinesShowInReverseOnlyAndBendWithTheWheels) {
    open();
    ReverseGuide& guide = *car().get_component<ReverseGuide>();
    frames(1);
    EXPECT_FALSE(guide.shown());
    EXPECT_FALSE(active("GuideLine0_0"));
    General::Instance->ReverseButton();
    frames(1);
    EXPECT_TRUE(guide.shown());
    EXPECT_TRUE(active("GuideLine1_9"));
    const Vec3 straight_end = object("GuideLine1_9").transform().position();
    General::Instance->Toogleft(true);
    seconds(1.0f);
    const Vec3 bent_end = object("GuideLine1_9").transform().position();
    // Steered left while backing up, the far end of the lines moves to the car's left (-x).
    EXPECT_LT(bent_end.x, straight_end.x - 1.0f);
    General::Instance->Toogleft(false);

    ReverseGuide::enabled = false;
    frames(1);
    EXPECT_FALSE(guide.shown());
    EXPECT_FALSE(active("GuideLine1_9"));
    ReverseGuide::enabled = true;
    General::Instance->ReverseButton();
    frames(1);
    EXPECT_FALSE(guide.shown());
}

TEST_F(ParkingAids, ThePauseMenuSwitchesTurnEachAidOffAndOnAndSayWhichIsInForce) {
    open();
    button("Pause").press();
    button("Pause").release(true);
    frames(1);
    Text& sensors_caption = *object("ToggleSensorsLabel").get_component<Text>();
    Text& lines_caption = *object("ToggleGuideLinesLabel").get_component<Text>();
    EXPECT_EQ(sensors_caption.text(), "Sensors: on");
    EXPECT_EQ(lines_caption.text(), "Guide lines: on");
    button("ToggleSensors").press();
    button("ToggleSensors").release(true);
    EXPECT_FALSE(ParkingSensors::enabled);
    EXPECT_TRUE(ReverseGuide::enabled);
    EXPECT_EQ(sensors_caption.text(), "Sensors: off");
    button("ToggleGuideLines").press();
    button("ToggleGuideLines").release(true);
    EXPECT_FALSE(ReverseGuide::enabled);
    EXPECT_EQ(lines_caption.text(), "Guide lines: off");
    button("ToggleSensors").press();
    button("ToggleSensors").release(true);
    EXPECT_TRUE(ParkingSensors::enabled);
    EXPECT_EQ(sensors_caption.text(), "Sensors: on");
}

}  // namespace
}  // namespace kb::test
