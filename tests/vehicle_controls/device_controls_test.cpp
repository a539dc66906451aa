// The keyboard and the game pad in the gameplay scene: they hold the same flags as the
// on-screen controls, turn the steering wheel, tilt a desktop, work the reverse and camera
// buttons, and pause the drive; losing the window's focus pauses it too.
#include <gtest/gtest.h>

#include "cameras/camera_control.h"
#include "engine/physics/wheel_collider.h"
#include "engine/ui/image.h"
#include "level_play/game_manager.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/gameplay_fixture.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb::test {
namespace {

// Each test loads the gameplay scene, pushes key, pad or focus events into the engine's input,
// runs frames so that the scene takes them in, and then reads the result. Results come from
// General's flags, the static wheel angle, reverse and camera state, the front wheel's steer angle
// and which panels are active. The saved control scheme has to be in the store before open(),
// which loads the scene with the store as it stands. General::Instance and the controls belong to
// the loaded scene, so the helpers here are for use after open().
class Devices : public GameplayFixture {
  protected:
    // Runs one frame after the event, so the flags can be checked as soon as the call returns.
    // That frame counts towards any time a test measures.
    void key(const char* name, bool down) {
        input().push_key(name, down);
        frames(1);
    }
    // Press and release fall in separate frames, so the scene sees the key down for one whole
    // frame.
    void tap_key(const char* name) {
        key(name, true);
        key(name, false);
    }
    General& controls() { return *General::Instance; }
    SteeringWheel& wheel() { return *object("steeringWheel").get_component<SteeringWheel>(); }
    // Read from the car's own wheel collider and not from the steering control, so a check covers
    // the whole path from the key to the car.
    float front_steer() { return controls().thisCarController->frontWheel->steer_angle; }
};

TEST_F(Devices, KeysHoldThePedalsAndArrowsWithoutUndoingAFinger) {
    open();
    struct Case {
        const char* key;
        bool General::*flag;
    };
    const Case cases[] = {{"up", &General::Accelerate},  {"w", &General::Accelerate},
                          {"down", &General::Brake},     {"s", &General::Brake},
                          {"left", &General::keyLeft},   {"a", &General::keyLeft},
                          {"right", &General::keyRight}, {"d", &General::keyRight}};
    for (const Case& c : cases) {
        key(c.key, true);
        EXPECT_TRUE(controls().*c.flag) << c.key;
        key(c.key, false);
        EXPECT_FALSE(controls().*c.flag) << c.key;
    }
    // If a released key simply cleared its flags each frame, letting go of W would also drop a
    // brake that only the finger holds.
    button("Brake").press(0);  // a finger on the brake
    key("w", true);
    key("w", false);
    EXPECT_TRUE(controls().Brake);
    button("Brake").release(true);
}

TEST_F(Devices, APadDrivesAndLetsGoWhenUnplugged) {
    open();
    input().push_pad_added(0);
    // Half a trigger counts as pressed and 0.1 does not, so a slightly worn or rested trigger
    // leaves the pedal free.
    input().push_pad_axis(0, "righttrigger", 0.8f);
    input().push_pad_axis(0, "lefttrigger", 0.5f);
    input().push_pad_axis(0, "leftx", -0.7f);
    frames(1);
    EXPECT_TRUE(controls().Accelerate);
    EXPECT_TRUE(controls().Brake);
    EXPECT_TRUE(controls().keyLeft) << "the pad steers through the keys' own input";
    EXPECT_FALSE(controls().Left) << "the on-screen arrow's flag is the finger's alone";
    input().push_pad_axis(0, "lefttrigger", 0.1f);  // resting on the trigger is not braking
    frames(1);
    EXPECT_FALSE(controls().Brake);
    // The right trigger still stands at 0.8 and the stick at -0.7, and no event brings them back
    // to zero. Unplugging alone has to clear what they held.
    input().push_pad_removed(0);
    frames(1);
    EXPECT_FALSE(controls().Accelerate);
    EXPECT_FALSE(controls().keyLeft);
}

TEST_F(Devices, KeysAndTheStickTurnTheSteeringWheel) {
    // Scheme 2 is the steering wheel.
    engine.store().write("Controller", 2);
    open();
    key("right", true);
    seconds(0.25f);
    // The frame inside key() and 15 more make 16 frames of 12 degrees, or 192 degrees. The
    // tolerance of 13 allows for one frame more or less.
    EXPECT_NEAR(SteeringWheel::wheelAngle, 720.0f * (0.25f + 1.0f / 60.0f), 13.0f);
    EXPECT_TRUE(wheel().is_held());
    EXPECT_FLOAT_EQ(object("steeringWheel").get_component<Image>()->color.w, 1.0f);
    // After 76 frames an unlimited wheel would stand at 912 degrees, so an exact 540 shows that it
    // is clamped. Full lock gives the front wheel its 50 degrees.
    seconds(1.0f);
    EXPECT_EQ(SteeringWheel::wheelAngle, 540.0f);  // the lock
    EXPECT_FLOAT_EQ(front_steer(), 50.0f);
    key("right", false);
    EXPECT_FALSE(wheel().is_held());
    // The way back takes 540 / 400 = 1.35 s. Landing on exactly zero after 1.5 s shows that the
    // wheel stops at the centre and does not swing past it.
    seconds(1.5f);  // 540 degrees at 400 a second
    EXPECT_EQ(SteeringWheel::wheelAngle, 0.0f);

    input().push_pad_axis(0, "leftx", -0.5f);
    frames(2);
    // The stick sets the angle directly, while a key turns the wheel at a rate: -0.5 of the 540
    // degree lock is -270.
    EXPECT_FLOAT_EQ(SteeringWheel::wheelAngle, -270.0f);
    input().push_pad_axis(0, "leftx", 0.05f);  // inside the dead zone: let go
    frames(1);
    EXPECT_FALSE(wheel().is_held());
    seconds(1.0f);
    EXPECT_EQ(SteeringWheel::wheelAngle, 0.0f);
}

TEST_F(Devices, QAndETiltADesktopButNotADeviceThatTiltsForReal) {
    engine.store().write("Controller", 3);
    open();
    key("e", true);
    seconds(0.75f);
    EXPECT_FLOAT_EQ(input().acceleration().x, 1.0f);
    // A full tilt of 1 gives the full 50 degrees of steer, and smaller tilts scale with it.
    EXPECT_FLOAT_EQ(front_steer(), 50.0f);
    key("e", false);
    seconds(0.75f);
    EXPECT_FLOAT_EQ(input().acceleration().x, 0.0f);
    key("q", true);
    // Too short for a full tilt, so only the direction is checked: Q leans left, which is negative
    // x.
    seconds(0.1f);
    EXPECT_LT(input().acceleration().x, 0.0f);
    key("q", false);
    seconds(0.75f);

    // With a real sensor the pushed reading has to survive half a second of Q; a simulated tilt
    // would overwrite it. The steer then follows the sensor: 0.2 of 50 degrees is 10.
    input().set_has_accelerometer(true);
    input().push_acceleration({0.2f, 0.0f, -1.0f});
    key("q", true);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(input().acceleration().x, 0.2f);
    EXPECT_NEAR(front_steer(), 10.0f, 1e-3f);
    key("q", false);
}

TEST_F(Devices, ReverseAndCameraKeysAndButtonsButNotWhilePaused) {
    open();
    tap_key("r");
    EXPECT_TRUE(CarController::reverse);
    // The gear shows both in a static of the car and in a flag of General, and one key press has
    // to change the two together.
    EXPECT_TRUE(controls().reverseGear);
    tap_key("c");
    EXPECT_TRUE(CameraControl::TopCamera);
    // B and Y switch back what R and C switched on, which also leaves both states false for the
    // paused part below.
    input().push_pad_button(0, "b", true);
    input().push_pad_button(0, "y", true);
    frames(1);
    EXPECT_FALSE(CarController::reverse);
    EXPECT_FALSE(CameraControl::TopCamera);

    tap_key("escape");
    ASSERT_TRUE(active("PausePanel"));
    // Both states are false here, so either key would turn one true if its binding still worked
    // during the pause.
    tap_key("r");
    tap_key("c");
    EXPECT_FALSE(CarController::reverse);
    EXPECT_FALSE(CameraControl::TopCamera);
}

TEST_F(Devices, TheDrivePausesWhenTheWindowLosesTheFocus) {
    open();
    key("w", true);
    ASSERT_TRUE(controls().Accelerate);
    input().push_focus_lost();
    frames(1);
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_EQ(engine.time().time_scale(), 0.0f);
    // No key-up event is pushed, so the loss of focus itself has to clear the flag.
    EXPECT_FALSE(controls().Accelerate) << "a key held as the window went away is let go";

    // A second loss must not act as a toggle, which would close the panel and set the drive going
    // again.
    input().push_focus_lost();  // already paused: stays so
    frames(1);
    EXPECT_TRUE(active("PausePanel"));
    tap_key("escape");
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(engine.time().time_scale(), 1.0f);

    input().push_pad_button(0, "start", true);
    frames(1);
    EXPECT_TRUE(active("PausePanel"));
    input().push_pad_button(0, "start", false);
    frames(1);
    // Resume closes the panel opened by Start; the last checks need it closed to show that the
    // focus loss did not open it.
    button("Resume").press(0);
    button("Resume").release(true);

    object("FailedPanel").set_active(true);  // the level is over
    input().push_focus_lost();
    frames(1);
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(engine.time().time_scale(), 1.0f);
}

// On the completion and failure panels the keys and the pad are the panel's: the gear, the
// camera and the pedals stay as they are, and Escape or B goes back to the level list.
TEST_F(Devices, OnTheResultPanelsTheDrivingBindingsRestAndBackGoesToTheLevelList) {
    struct Case {
        const char* panel;
        bool by_pad;
    };
    for (const Case c : {Case{"CompletePanel", true}, Case{"CompletePanel", false},
                         Case{"FailedPanel", true}, Case{"FailedPanel", false}}) {
        SCOPED_TRACE(std::string(c.panel) + (c.by_pad ? " by pad" : " by keys"));
        // Loading the scene again gives each of the four cases fresh panels and a fresh car.
        open();
        // A static outlives the scene, so a true left by the case before would spoil the checks
        // below.
        GameManager::isNext = false;
        key("w", true);
        ASSERT_TRUE(controls().Accelerate);
        object(c.panel).set_active(true);
        frames(2);  // the interface finds the open panel at the end of a frame
        // W is still down here and goes up only further on, so it is the open panel that releases
        // the pedal.
        EXPECT_FALSE(controls().Accelerate) << "the car lets go of a held pedal";
        tap_key("r");
        tap_key("c");
        input().push_pad_button(0, "y", true);
        frames(1);
        input().push_pad_button(0, "y", false);
        key("w", false);
        EXPECT_FALSE(CarController::reverse) << "no gear change under the panel";
        EXPECT_FALSE(CameraControl::TopCamera) << "no camera change under the panel";
        EXPECT_FALSE(GameManager::isNext);
        if (c.by_pad) {
            input().push_pad_button(0, "b", true);
            frames(1);
            input().push_pad_button(0, "b", false);
            frames(1);
        } else {
            tap_key("escape");
        }
        EXPECT_FALSE(CarController::reverse) << "B is Back here, not the gear";
        EXPECT_TRUE(GameManager::isNext) << "Back is the panel's Levels button";
        // During a drive Escape opens the pause panel, so this shows that its driving use did not
        // run along with Back.
        EXPECT_FALSE(active("PausePanel"));
    }
    // Cleared for the tests that run later in the same process.
    GameManager::isNext = false;
}

}  // namespace
}  // namespace kb::test
