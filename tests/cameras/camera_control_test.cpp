// The chase camera: the heading easing along the shorter arc, the snap on long frames, the
// views' distances and heights, the start-up, and the pinch zoom's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "cameras/camera_control.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services.h"

namespace kb {
namespace {

TEST(ChaseCameraHeading, TakesTheShorterArc) {
    struct Case {
        float from, to, fraction, heading;
    };
    const Case cases[] = {
        {350, 10, 0.5f, 360},    // across north, the positive way
        {10, 350, 0.5f, 0},      // across north, the negative way
        {0, 180, 0.5f, 90},      // exactly half a turn goes the positive way
        {90, 270, 0.5f, 180},    //   from anywhere
        {0, 181, 0.5f, -89.5f},  // just past half a turn goes the other way
        {0, 90, 2.0f, 90},       // a fraction above 1 snaps
        {0, 90, -1.0f, 0},       // and one below 0 stays
        {720, 30, 1.0f, 750},    // whole turns of the current heading are kept
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(lerp_heading(c.from, c.to, c.fraction), c.heading, 1e-3f)
            << c.from << " -> " << c.to << " by " << c.fraction;
    }
}

float yaw_of(const Transform& t) {
    return t.euler_angles().y;
}

float horizontal_distance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// A camera behind a target that stands 1 m up, facing +z.
struct Chase : ::testing::Test {
    Chase() {
        install_services(engine, ServiceOptions{true, false, {}, false});
        target = &engine.create_object("CameraPivot");
        target->transform().set_position({5.0f, 1.0f, 5.0f});
        GameObject& camera_object = engine.create_object("MainCamera");
        camera_object.transform().set_position({5.0f, 4.0f, -2.0f});
        camera = &camera_object.add_component<CameraControl>();
        camera->target = target->ref();
        camera->backCameraHeight = 3;
        camera->backCameraDistance = 7;
        camera->topCameraHeight = 12;
        camera->topCameraDistance = 4;
        CameraControl::TopCamera = true;  // left over from an earlier scene
        frame();
    }
    void frame(float dt = 1.0f / 60.0f) { engine.step(dt); }
    Transform& cam() { return camera->transform(); }

    Engine engine;
    GameObject* target = nullptr;
    CameraControl* camera = nullptr;
};

TEST_F(Chase, StartsInTheBehindViewLookingAtItsTarget) {
    EXPECT_FALSE(CameraControl::TopCamera);
    EXPECT_EQ(camera->distance, 7.0f);
    EXPECT_EQ(camera->height, 3.0f);
    const Vec3 to_target = glm::normalize(target->transform().position() - cam().position());
    EXPECT_GT(glm::dot(cam().forward(), to_target), 0.99999f);
    EXPECT_NEAR(cam().position().y, 4.0f, 1e-4f);  // already at the wanted height
}

TEST_F(Chase, TheHighViewJumpsToItsDistanceAndEasesUpToItsHeight) {
    CameraControl::TopCamera = true;
    frame();
    const Vec3 at = cam().position();
    EXPECT_NEAR(horizontal_distance(at, target->transform().position()), 4.0f, 1e-4f);
    // Height eases by heightDamping x t of the way: 2 / 60 of the 9 m to climb.
    EXPECT_NEAR(at.y, 4.0f + 9.0f * 2.0f / 60.0f, 1e-3f);
    for (int i = 0; i < 300; ++i) {
        frame();
        EXPECT_NEAR(horizontal_distance(cam().position(), target->transform().position()), 4.0f,
                    1e-3f);
    }
    EXPECT_NEAR(cam().position().y, 13.0f, 0.01f);
}

TEST_F(Chase, ATargetTurnedRoundSwingsTheCameraThePositiveWayAtTheDampedRate) {
    frame();
    EXPECT_NEAR(yaw_of(cam()), 0.0f, 1e-3f);
    target->transform().set_euler_angles({0.0f, 180.0f, 0.0f});  // reverse gear
    frame();
    EXPECT_NEAR(yaw_of(cam()), 180.0f * 3.0f / 60.0f, 1e-2f);  // rotationDamping x t of the way
    float previous = yaw_of(cam());
    for (int i = 0; i < 120; ++i) {
        frame();
        const float now = yaw_of(cam());
        EXPECT_GE(now, previous - 1e-3f) << "always the same way round";
        previous = now;
    }
    EXPECT_NEAR(yaw_of(cam()), 180.0f, 0.5f);
    const Vec3 behind = target->transform().position() - cam().position();
    EXPECT_LT(behind.z, 0.0f) << "the camera is now in front of the target, looking back";
}

// The target on a car, as the driving controls turn it for the reverse gear.
struct SwungChase : Chase {
    SwungChase() {
        car = &engine.create_object("car1");
        car->transform().set_position({5.0f, 0.0f, 5.0f});
        target->set_parent(car, false);
        target->transform().set_local_position({0.0f, 1.0f, 0.0f});
        camera->reverseCameraHeight = 6;
        camera->reverseCameraDistance = 13;
        camera->reverseLookShort = 3.0f;
    }
    void reverse_gear(bool on) {
        target->transform().set_local_euler_angles({0.0f, on ? 180.0f : 0.0f, 0.0f});
    }
    // Where the camera's line of sight meets the height of the target.
    Vec3 aim() {
        const float down = cam().position().y - target->transform().position().y;
        return cam().position() + cam().forward() * (down / -cam().forward().y);
    }
    GameObject* car = nullptr;
};

TEST_F(SwungChase, InReverseTheBehindViewStandsHigherAndFartherAndAimsShort) {
    struct Case {
        const char* what;
        bool reverse, high_view;
        float distance, height, aim_short;
    };
    const Case cases[] = {
        {"forward, behind view", false, false, 7, 3, 0},
        {"reverse, behind view", true, false, 13, 6, 3},
        {"reverse, high view: as forward", true, true, 4, 12, 0},
    };
    for (const Case& c : cases) {
        reverse_gear(c.reverse);
        CameraControl::TopCamera = c.high_view;
        for (int i = 0; i < 600; ++i) {
            frame();  // swung round and eased up
        }
        const Vec3 pivot = target->transform().position();
        EXPECT_NEAR(horizontal_distance(cam().position(), pivot), c.distance, 1e-2f) << c.what;
        EXPECT_NEAR(cam().position().y, pivot.y + c.height, 1e-2f) << c.what;
        // Aimed along the target's facing, that far short of it.
        const Vec3 facing = target->transform().forward();
        const Vec3 short_of = pivot - Vec3(facing.x, 0.0f, facing.z) * c.aim_short;
        EXPECT_NEAR(glm::length(aim() - short_of), 0.0f, 1e-2f) << c.what;
    }
}

TEST_F(Chase, ATargetOnNothingIsNeverTakenForSwung) {
    camera->reverseCameraHeight = 6;
    camera->reverseCameraDistance = 13;
    target->transform().set_euler_angles({0.0f, 180.0f, 0.0f});
    frame();
    EXPECT_FALSE(camera->swung());
    EXPECT_NEAR(horizontal_distance(cam().position(), target->transform().position()), 7.0f, 1e-3f);
}

TEST_F(Chase, AHeldStartPoseStaysUntilItsTimeOrAMoveOrAViewChange) {
    struct Case {
        const char* what;
        std::function<void(Chase&)> act;  // done after 0.5 s of the hold
        bool still_held;                  // 0.1 s later
    };
    const Case cases[] = {
        {"nothing", [](Chase&) {}, true},
        {"the target moves 1 m",
         [](Chase& c) {
             c.target->transform().set_position({5.0f, 1.0f, 6.0f});
         },
         false},
        {"the target turns only",
         [](Chase& c) {
             c.target->transform().set_euler_angles({0, 90, 0});
         },
         true},
        {"the high view", [](Chase&) { CameraControl::TopCamera = true; }, false},
    };
    for (const Case& c : cases) {
        CameraControl::TopCamera = false;
        target->transform().set_position({5.0f, 1.0f, 5.0f});
        target->transform().set_euler_angles({0, 0, 0});
        // Standing to the target's right, looking across it.
        cam().set_position({12.0f, 4.0f, 5.0f});
        cam().look_at(target->transform().position());
        camera->hold_start_pose(1.5f);
        for (int i = 0; i < 30; ++i) {
            frame();
        }
        EXPECT_NEAR(cam().position().x, 12.0f, 1e-4f) << c.what << ": held so far";
        c.act(*this);
        for (int i = 0; i < 6; ++i) {
            frame();
        }
        EXPECT_EQ(camera->holding(), c.still_held) << c.what;
        const bool stayed = std::abs(cam().position().x - 12.0f) < 1e-4f;
        EXPECT_EQ(stayed, c.still_held) << c.what;
    }
    // Left alone, the hold ends at its time and the camera swings round behind the target.
    CameraControl::TopCamera = false;
    camera->hold_start_pose(1.5f);
    for (int i = 0; i < 89; ++i) {
        frame();
    }
    EXPECT_TRUE(camera->holding());
    for (int i = 0; i < 240; ++i) {
        frame();
    }
    EXPECT_FALSE(camera->holding());
    EXPECT_NEAR(lerp_heading(yaw_of(cam()), 0.0f, 1.0f), yaw_of(cam()), 0.5f) << "behind it";
}

TEST_F(Chase, ALongFrameSnapsToTheWantedHeading) {
    target->transform().set_euler_angles({0.0f, 100.0f, 0.0f});
    frame(0.4f);  // rotationDamping x t = 1.2
    EXPECT_NEAR(yaw_of(cam()), 100.0f, 1e-3f);
}

// Pinch zoom: each case puts fingers down, moves them once, and checks the field of view.
struct Finger {
    Vec2 from, to;
};

class Pinch : public Chase {
  protected:
    float pinch(const std::vector<Finger>& fingers, float start_fov) {
        camera->set_field_of_view(start_fov);
        Input& input = *engine.system<Input>();
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            input.push_touch_down(static_cast<int>(i), fingers[i].from);
        }
        frame();
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            input.push_touch_move(static_cast<int>(i), fingers[i].to);
        }
        frame();
        const float fov = camera->field_of_view();
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            input.push_touch_up(static_cast<int>(i), fingers[i].to);
        }
        frame();
        frame();
        return fov;
    }
};

TEST_F(Pinch, TwoFingersAboveTheControlsZoomWithinTheLimits) {
    const Finger a_out{{500, 500}, {450, 500}}, b_out{{700, 500}, {750, 500}};  // +100 apart
    const Finger a_in{{450, 500}, {500, 500}}, b_in{{750, 500}, {700, 500}};    // -100 apart
    const Finger low{{700, 400}, {750, 400}};                                   // at y = 400
    const Finger other{{900, 600}, {900, 600}};
    struct Case {
        const char* what;
        std::vector<Finger> fingers;
        float start, fov;
    };
    const Case cases[] = {
        {"spread zooms in", {a_out, b_out}, 45, 35},
        {"pinch zooms out", {a_in, b_in}, 45, 55},
        {"pinch stops at 60", {a_in, b_in}, 58, 60},
        {"spread stops at 20", {a_out, b_out}, 25, 20},
        {"one finger", {a_out}, 45, 45},
        {"three fingers", {a_out, b_out, other}, 45, 45},
        {"a finger at y = 400", {a_out, low}, 45, 45},
        {"out of range, not zooming", {a_out}, 75, 75},
        {"out of range, still fingers", {other, Finger{{300, 450}, {300, 450}}}, 75, 60},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pinch(c.fingers, c.start), c.fov, 1e-3f) << c.what;
    }
}

TEST(ChaseCameraStart, FollowsThePlayerWhenNoTargetIsSet) {
    Engine engine;
    GameObject& car = engine.create_object("car1");
    car.set_tag("Player");
    car.transform().set_position({0.0f, 0.0f, 30.0f});
    auto& camera = engine.create_object("MainCamera").add_component<CameraControl>();
    camera.backCameraDistance = 6;
    engine.step(1.0f / 60.0f);
    ASSERT_EQ(camera.target.get(), &car);
    EXPECT_NEAR(camera.transform().position().z, 24.0f, 1e-3f);
}

}  // namespace
}  // namespace kb
