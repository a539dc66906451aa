// The on-screen steering wheel: the pointer-angle maths on either side of the centre, the dead
// circle, the clamp, the spring-back, the alpha and the drawn rotation, and real fingers
// reaching it through the user interface.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/services.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builders.h"
#include "engine/ui/ui_event.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {
namespace {

constexpr Vec2 kCentre{300.0f, 300.0f};
constexpr float kFrame = 1.0f / 60.0f;

PointerEvent at(Vec2 p) {
    PointerEvent e;
    e.position = p;
    return e;
}

// Points around the wheel's centre, 100 pixels out.
constexpr Vec2 kTop{300, 400}, kRight{400, 300}, kBottom{301, 200}, kLeft{200, 300};
constexpr Vec2 kUpperRight{370.71f, 370.71f}, kUpperLeft{229.29f, 370.71f};

struct WheelFixture : ::testing::Test {
    WheelFixture() {
        install_services(engine, ServiceOptions{true, false, {}, false});
        GameObject& canvas = make_canvas(engine, "Canvas");
        image = &make_image(canvas, "steeringWheel", ::kb::at({0, 0}, {200, 200}, {200, 200}));
        wheel = &image->game_object().add_component<SteeringWheel>();
        wheel->steeringWheelGraphic = ref_to<Graphic>(*image);
        frame();
    }

    void frame() { engine.step(kFrame); }
    // The wheel drawing's rotation, counter-clockwise.
    float drawn_angle() const {
        return image->game_object().get_component<RectTransform>()->rotation_degrees();
    }
    static bool same_angle(float a, float b) {
        const float d = wrap_degrees(a - b);
        return d < 1e-3f || d > 360.0f - 1e-3f;
    }
    // Presses at the first point and drags through the others.
    void turn(const std::vector<Vec2>& path) {
        wheel->PressEvent(at(path.front()));
        for (std::size_t i = 1; i < path.size(); ++i) {
            wheel->DragEvent(at(path[i]));
        }
    }

    Engine engine;
    Image* image = nullptr;
    SteeringWheel* wheel = nullptr;
};

TEST_F(WheelFixture, ClockwiseTurnsAddUpOnEitherSideOfTheCentre) {
    EXPECT_EQ(wheel->center_point(), kCentre);
    struct Case {
        const char* what;
        std::vector<Vec2> path;
        float angle;
    };
    const Case cases[] = {
        {"press only", {kRight}, 0.0f},
        {"top to right", {kTop, kUpperRight, kRight}, 90.0f},
        {"top to left", {kTop, kUpperLeft, kLeft}, -90.0f},
        {"left to top", {kLeft, kUpperLeft, kTop}, 90.0f},
        {"right over the bottom", {kRight, kBottom}, 89.43f},
        // Just right of the bottom, the 0.57 degrees to the bottom are lost on either side.
        {"a full turn", {kTop, kRight, kBottom, kLeft, kUpperLeft, kTop}, 360.0f - 2 * 0.573f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteeringWheel::wheelAngle = 0.0f;
        wheel->maximumSteeringAngle = 540.0f;
        turn(c.path);
        EXPECT_NEAR(SteeringWheel::wheelAngle, c.angle, 0.05f);
        wheel->ReleaseEvent(at(c.path.back()));  // where it already is: no further turn
        EXPECT_NEAR(SteeringWheel::wheelAngle, c.angle, 0.05f);
    }
}

TEST_F(WheelFixture, TheDeadCircleUpdatesTheReferenceWithoutTurning) {
    wheel->PressEvent(at(kTop));
    wheel->DragEvent(at(kCentre + Vec2(20.0f, 0.0f)));  // on the circle's edge: still dead
    EXPECT_EQ(SteeringWheel::wheelAngle, 0.0f);
    wheel->DragEvent(at(kRight));  // same pointer angle as inside: no jump on leaving
    EXPECT_EQ(SteeringWheel::wheelAngle, 0.0f);
    wheel->DragEvent(at(kBottom));
    EXPECT_NEAR(SteeringWheel::wheelAngle, 89.43f, 0.05f);
}

TEST_F(WheelFixture, TurnsStopAtTheLockAndComeOffItAtOnce) {
    EXPECT_EQ(wheel->maximumSteeringAngle, 200.0f);
    turn({kTop, kRight, kBottom, kLeft, kUpperLeft, kTop});  // about 270 degrees
    EXPECT_EQ(SteeringWheel::wheelAngle, 200.0f);
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 1.0f);
    wheel->DragEvent(at(kUpperLeft));  // 45 back
    EXPECT_NEAR(SteeringWheel::wheelAngle, 155.0f, 0.05f);
    SteeringWheel::wheelAngle = 0.0f;
    turn({kTop, kUpperLeft, kLeft, kBottom + Vec2(-2, 0), kRight - Vec2(0, 5)});
    EXPECT_EQ(SteeringWheel::wheelAngle, -200.0f);
}

TEST_F(WheelFixture, ReleasedItSpringsBackToExactlyZeroInHalfASecond) {
    wheel->PressEvent(at(kTop));
    SteeringWheel::wheelAngle = 200.0f;
    EXPECT_FLOAT_EQ(image->color.w, 1.0f);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_EQ(SteeringWheel::wheelAngle, 200.0f) << "a held wheel stays where it is";
    EXPECT_TRUE(same_angle(drawn_angle(), -200.0f)) << drawn_angle();

    wheel->ReleaseEvent(at(kTop));
    EXPECT_FLOAT_EQ(image->color.w, 0.35f);
    float lowest = 200.0f;
    int frames = 0;
    while (SteeringWheel::wheelAngle != 0.0f && frames < 100) {
        frame();
        ++frames;
        lowest = std::min(lowest, SteeringWheel::wheelAngle);
    }
    EXPECT_GE(frames, 29);  // 400 degrees a second: 0.5 s is 30 frames
    EXPECT_LE(frames, 31);
    EXPECT_GE(lowest, 0.0f) << "no overshoot";
    frame();
    EXPECT_EQ(SteeringWheel::wheelAngle, 0.0f);
    EXPECT_TRUE(same_angle(drawn_angle(), 0.0f)) << drawn_angle();
}

TEST_F(WheelFixture, FingersReachItOnlyWhileItsImageIsOn) {
    EXPECT_FLOAT_EQ(image->color.w, 0.35f);
    Input& input = *engine.system<Input>();
    input.push_touch_down(3, kTop);
    frame();
    EXPECT_TRUE(wheel->is_held());
    input.push_touch_move(3, kUpperRight);
    frame();
    input.push_touch_move(3, kRight);
    frame();
    EXPECT_NEAR(SteeringWheel::wheelAngle, 90.0f, 0.05f);
    // The finger comes off as its frame begins, so the wheel springs back through every
    // physics step of that frame, however long it is: 0.1 s of 400 degrees a second.
    input.push_touch_up(3, kRight);
    engine.step(0.1f);
    EXPECT_FALSE(wheel->is_held());
    EXPECT_NEAR(SteeringWheel::wheelAngle, 50.0f, 0.05f);

    image->set_enabled(false);
    SteeringWheel::wheelAngle = 0.0f;
    input.push_touch_down(4, kTop);
    frame();
    input.push_touch_move(4, kRight);
    frame();
    EXPECT_FALSE(wheel->is_held());
    EXPECT_EQ(SteeringWheel::wheelAngle, 0.0f);
    input.push_touch_up(4, kRight);
    frame();
}

}  // namespace
}  // namespace kb
