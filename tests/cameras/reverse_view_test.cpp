// Reversing into the bay on the reverse levels (21 to 36): each level's route is driven as the
// autopilot drives it, through the driving controls (the wheel, the pedals and the reverse
// button), and whenever the car is in reverse and the camera has swung round behind it, the
// bay shows on the screen and no point of its painted outline is drawn under a control,
// switch, read-out or plate, in the behind view and in the high view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/autopilot/route_follower.h"
#include "engine/physics/rigid_body.h"
#include "levels/level_file.h"
#include "vehicle_controls/driving_screen_view.h"

namespace kb::test {
namespace {

constexpr int kFirstReverseLevel = 21;
constexpr int kLastReverseLevel = 36;

// A bay point seen under an element, for the failure message.
struct Covered {
    int frame = 0;
    Vec2 at{0.0f};
    std::string element;
};

struct ReverseRun {
    int checked = 0;        // reversing frames looked at, once the camera had swung round
    int bay_off = 0;        // of them, frames with the bay's centre off the screen
    bool finished = false;  // the route was driven to its end
    std::vector<Covered> covered;
};

class ReverseView : public DrivingScreenView {
  protected:
    // Drives `level`'s route in the wheel scheme and looks at the bay every `every` frames
    // while the car is in reverse.
    ReverseRun drive_route(int level, bool high_view, int every = 6) {
        const LevelLayout layout = load_level_file(level_file_path(level), level);
        engine.store().write(General::kControllerKey, 2);
        open(level, 30);
        CameraControl::TopCamera = high_view;
        RouteFollower follower(Vec2(layout.start_position.x, layout.start_position.z),
                               layout.route);
        CarController& car = *engine.find_first<CarController>();
        General& driver = *General::Instance;
        const std::vector<Vec3> outline = bay_outline(level);
        const Transform& camera = object("MainCamera").transform();
        const Transform& pivot = object("CameraPivot").transform();
        ReverseRun run;
        std::vector<const GameObject*> elements;
        for (int frame = 0; frame < 60 * 90 && !follower.finished(); ++frame) {
            const Transform& t = car.transform();
            const Vec3 forward = t.forward();
            CarPose pose;
            pose.position = {t.position().x, t.position().z};
            pose.yaw = glm::degrees(std::atan2(forward.x, forward.z));
            const RigidBody* body = car.thisrb.get();
            pose.speed = body != nullptr ? glm::dot(body->velocity(), forward) : 0.0f;
            pose.reverse_gear = CarController::reverse;
            const DriveCommand command = follower.update(pose);
            driver.ToogleAccelerate(command.accelerate);
            driver.ToogleBrake(command.brake);
            SteeringWheel::wheelAngle =
                command.steer / CarController::kMaxSteer * CarController::kWheelLock;
            if (command.shift) {
                driver.ReverseButton();
            }
            frames(1);
            // While the camera swings through half a turn the bay sweeps across the screen;
            // it is looked at once the camera has come round behind the reversing car.
            const float behind =
                std::abs(lerp_heading(camera.euler_angles().y, pivot.euler_angles().y, 1.0f) -
                         camera.euler_angles().y);
            if (!CarController::reverse || behind > 20.0f || frame % every != 0) {
                continue;
            }
            ++run.checked;
            const Mat4 seen = view_projection();
            if (!on_screen(seen, outline.front())) {
                ++run.bay_off;
            }
            if (elements.empty()) {
                // The driving screen stands still while the car reverses.
                elements = drawn_elements();
                // The buttons scheme's arrows stand where the wheel is, a little wider.
                elements.push_back(&object("Left"));
                elements.push_back(&object("Right"));
            }
            for (const Vec3& point : outline) {
                if (const std::optional<Vec2> at = on_screen(seen, point)) {
                    const std::string over = element_over(elements, *at);
                    if (!over.empty()) {
                        run.covered.push_back({frame, *at, over});
                    }
                }
            }
        }
        run.finished = follower.finished();
        return run;
    }
};

TEST_F(ReverseView, TheBayStaysInViewAndClearOfTheControlsWhileReversing) {
    for (const bool high_view : {false, true}) {
        for (int level = kFirstReverseLevel; level <= kLastReverseLevel; ++level) {
            SCOPED_TRACE(std::string(high_view ? "high" : "behind") + " view, level " +
                         std::to_string(level));
            const ReverseRun run = drive_route(level, high_view);
            EXPECT_TRUE(run.finished) << "the route was not driven to its end";
            EXPECT_GT(run.checked, 20) << "too little reversing to look at";
            EXPECT_EQ(run.bay_off, 0) << "frames with the bay off the screen";
            EXPECT_TRUE(run.covered.empty())
                << run.covered.size() << " bay points covered, the first at frame "
                << run.covered.front().frame << " at " << run.covered.front().at.x << ", "
                << run.covered.front().at.y << " under " << run.covered.front().element;
        }
    }
}

}  // namespace
}  // namespace kb::test
