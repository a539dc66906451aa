// The driving controls in the real gameplay scene: the layout for two thumbs, fingers on
// several controls at once, the switch buttons' cycle, the player's car and camera, and the
// car really going forward, backward and stopping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cameras/camera_control.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/gameplay_fixture.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb::test {
namespace {

// The tests load the real scene, work its controls by touches at screen points or by pressing
// buttons directly, and read back General's flags, the car's movement and the camera. The layout
// test gathers the controls that show in each scheme, compares their screen rectangles pair by
// pair, and uses the on-screen switches to reach the next scheme. Saved choices go into the store
// before open(). Touches take effect only once frames have run, while a direct button press acts
// at once.
UiRect screen_rect_of(GameObject& o) {
    return o.get_component<RectTransform>()->screen_rect();
}

// The comparisons are strict, so two controls that only share an edge, one ending at x = 100 and
// the other starting there, do not overlap.
bool overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// Object names from all three schemes together; reachable() picks out those that show. A control
// missing from this list is not covered by the layout test.
const char* const kControls[] = {"Left",
                                 "Right",
                                 "steeringWheel",
                                 "Accelerate",
                                 "Brake",
                                 "ReverseButton",
                                 "ChangeCamera",
                                 "ControllerChangeSteering",
                                 "ControllerChangeTilt",
                                 "ControllerChangeButtons",
                                 "Pause"};

class DrivingControls : public GameplayFixture {
  protected:
    // The controls a finger can reach now, with their screen rectangles.
    std::vector<std::pair<std::string, UiRect>> reachable() {
        std::vector<std::pair<std::string, UiRect>> out;
        for (const char* name : kControls) {
            GameObject& o = object(name);
            const Graphic* g = o.get_component<Image>();
            // An active object may still not be drawn, so both conditions are needed before a
            // control counts as reachable.
            if (o.active_in_hierarchy() && g != nullptr && g->visible()) {
                out.emplace_back(name, screen_rect_of(o));
            }
        }
        return out;
    }
    // Looked up at the time of the touch, so the tests keep working when a control is moved in the
    // layout.
    Vec2 centre_of(const std::string& name) { return screen_rect_of(object(name)).center(); }
    General& controls() { return *General::Instance; }
};

TEST_F(DrivingControls, EachSchemeLaysItsControlsOutApartOnScreenAndBelowThePinch) {
    open();
    // In cycle order: each entry is the switch that shows in the scheme of the same index and
    // leads on to the next one.
    const char* switches[] = {"ControllerChangeSteering", "ControllerChangeTilt",
                              "ControllerChangeButtons"};
    for (int scheme = 0; scheme < 3; ++scheme) {
        SCOPED_TRACE(scheme);
        const auto shown = reachable();
        // Pedals, reverse, camera, pause and one switch make 6. The wheel adds one to make 7, and
        // the two arrows make 8.
        const std::size_t expected[] = {8, 7, 6};  // the arrows, or the wheel, or neither
        EXPECT_EQ(shown.size(), expected[scheme]);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const UiRect& r = shown[i].second;
            EXPECT_GE(r.min.x, 0.0f) << shown[i].first;
            EXPECT_GE(r.min.y, 0.0f) << shown[i].first;
            EXPECT_LE(r.max().x, 1280.0f) << shown[i].first;
            EXPECT_LE(r.max().y, 720.0f) << shown[i].first;
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(overlap(r, shown[j].second))
                    << shown[i].first << " and " << shown[j].first;
            }
        }
        // What the thumbs drive with stays under the pinch area of the camera.
        for (const char* low : {"Left", "Right", "steeringWheel", "Accelerate", "Brake"}) {
            // Screen y grows upwards, so max().y is the top edge. Controls hidden in this scheme
            // are measured too, as object() also finds inactive ones.
            EXPECT_LE(screen_rect_of(object(low)).max().y, 400.0f) << low;
        }
        button(switches[scheme]).press(-3);
        button(switches[scheme]).release(true);
        frames(1);
    }
    // Three switches take the saved scheme from 1 to 2, to 3 and back to 1.
    EXPECT_EQ(engine.store().read("Controller"), 1);  // round the cycle and back
}

TEST_F(DrivingControls, FingersHoldSeveralControlsAtOnce) {
    open();
    // These go in as raw touches with a finger number each, so finding the control under the point
    // is tested as well, which button().press() would skip.
    input().push_touch_down(0, centre_of("Accelerate"));
    input().push_touch_down(1, centre_of("Left"));
    frames(1);
    EXPECT_TRUE(controls().Accelerate);
    EXPECT_TRUE(controls().Left);
    // One finger lands and another lifts in the same frame; neither may disturb finger 0 on the
    // accelerator.
    input().push_touch_down(2, centre_of("Brake"));
    input().push_touch_up(1, centre_of("Left"));
    frames(2);
    EXPECT_TRUE(controls().Accelerate);
    EXPECT_TRUE(controls().Brake);
    EXPECT_FALSE(controls().Left);
    // A finger that slides off its pedal still holds it until it lifts.
    input().push_touch_move(0, {640, 300});
    frames(1);
    EXPECT_TRUE(controls().Accelerate);
    input().push_touch_up(0, {640, 300});
    input().push_touch_up(2, centre_of("Brake"));
    frames(2);
    EXPECT_FALSE(controls().Accelerate);
    EXPECT_FALSE(controls().Brake);
}

TEST_F(DrivingControls, TheSavedCarIsTheOneDrivenAndFollowed) {
    engine.store().write("car3", 1);
    open();
    ASSERT_TRUE(active("car3"));
    GameObject& car = object("car3");
    EXPECT_EQ(&controls().thisCarController->game_object(), &car);
    CameraControl& camera = *object("MainCamera").get_component<CameraControl>();
    // The camera follows a pivot under the car and not the car itself, so the view can be turned
    // round without turning the car.
    EXPECT_EQ(camera.target->parent(), &car);
    EXPECT_EQ(camera.target->name(), "CameraPivot");

    // Forward, brake to a stop, then back in reverse, with the camera swung round.
    const float start_z = car.transform().position().z;
    button("Accelerate").press(0);
    seconds(1.0f);
    button("Accelerate").release(true);
    // The car faces along +z, so driving forward raises z. Two metres is a loose bound that shows
    // real movement without fixing the acceleration.
    EXPECT_GT(car.transform().position().z, start_z + 2.0f);
    button("Brake").press(1);
    seconds(1.5f);
    EXPECT_LT(car.get_component<Vehicle>()->speed_kmh(), 0.5f);
    button("Brake").release(true);
    const float stopped_z = car.transform().position().z;
    button("ReverseButton").press(2);
    button("ReverseButton").release(true);
    // No frame has run since the button was released, so the pivot has to turn within the button's
    // own handling.
    EXPECT_NEAR(camera.target->transform().local_euler_angles().y, 180.0f, 1e-3f);
    // The same pedal now drives backwards, because the reverse gear is in.
    button("Accelerate").press(0);
    seconds(1.0f);
    button("Accelerate").release(true);
    EXPECT_LT(car.transform().position().z, stopped_z - 2.0f);
    // Only the sign is checked, after a second of driving, so the test does not depend on the
    // exact angle of the chase camera.
    const Vec3 look = camera.transform().forward();
    EXPECT_LT(look.z, 0.0f) << "the camera looks the way the car backs";
}

TEST_F(DrivingControls, TheEngineOfThePlayersCarIsRunning) {
    open();
    // Taken from the controller that General holds, so it is the driven car's engine that is
    // checked and not just some sound in the scene.
    EXPECT_TRUE(controls().thisCarController->engineSound->is_playing());
}

}  // namespace
}  // namespace kb::test
