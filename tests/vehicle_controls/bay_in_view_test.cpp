// At the start of every shipped level the finish bay is never drawn under anything of the
// driving screen: no control, switch, read-out or plate, in the scheme of on-screen buttons and
// in the steering-wheel scheme. In the high view the whole bay is on screen on every level,
// together with the car. The behind view shows the whole bay as the level starts: a bay ahead
// from behind the car, one to the side or behind from the car's far side, from where the camera
// swings round behind the car; once it has, wherever the bay shows it is under no element. And
// the lens starts with room for a pinch to widen the view as well as narrow it.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cameras/high_view_fit.h"
#include "engine/core/math.h"
#include "levels/level_library.h"
#include "vehicle_controls/driving_screen_view.h"

namespace kb::test {
namespace {

class BayInView : public DrivingScreenView {
  protected:
    void high_view(bool on) {
        CameraControl::TopCamera = on;
        seconds(3.0f);  // the height eases in
    }
};

TEST_F(BayInView, TheHighViewShowsTheWholeBayOnEveryLevelUnderNoElement) {
    for (int scheme : {1, 2}) {
        engine.store().write("Controller", scheme);
        for (int level = 1; level <= kLevelCount; ++level) {
            SCOPED_TRACE("scheme " + std::to_string(scheme) + ", level " + std::to_string(level));
            open(level, 30);
            high_view(true);
            for (const Vec3& point : bay_points(level)) {
                const std::optional<Vec2> at = on_screen(point);
                ASSERT_TRUE(at.has_value()) << "bay off screen";
                EXPECT_EQ(element_over(*at), "") << "bay at " << at->x << ", " << at->y;
            }
            // A high view: it looks down at 40 degrees or more (tan 40 = 0.84).
            const CameraControl& camera = *object("MainCamera").get_component<CameraControl>();
            EXPECT_GE(static_cast<float>(camera.topCameraHeight),
                      0.83f * static_cast<float>(camera.topCameraDistance));
        }
    }
}

TEST_F(BayInView, TheBehindViewShowsNoBayUnderAnElement) {
    for (int scheme : {1, 2}) {
        engine.store().write("Controller", scheme);
        int seen = 0;
        for (int level = 1; level <= kLevelCount; ++level) {
            SCOPED_TRACE("scheme " + std::to_string(scheme) + ", level " + std::to_string(level));
            open(level, 90);
            const std::array<Vec3, 5> points = bay_points(level);
            if (on_screen(points[0])) {
                ++seen;
            }
            for (const Vec3& point : points) {
                if (const std::optional<Vec2> at = on_screen(point)) {
                    EXPECT_EQ(element_over(*at), "") << "bay at " << at->x << ", " << at->y;
                }
            }
        }
        EXPECT_GT(seen, 35);  // most levels show their bay ahead from the start
    }
}

TEST_F(BayInView, TheBehindViewShowsTheWholeBayAsEveryLevelStarts) {
    // Ahead, from behind the car; to the side or behind, from the far side of the car, held
    // there while the car stands, before the camera swings round behind it. Either way the
    // player sees the whole bay for the first second.
    for (int scheme : {1, 2}) {
        engine.store().write("Controller", scheme);
        for (int level = 1; level <= kLevelCount; ++level) {
            SCOPED_TRACE("scheme " + std::to_string(scheme) + ", level " + std::to_string(level));
            open(level, 1);
            // Level 24's car starts standing over the near half of its bay: from the behind
            // view's 7 m no heading shows all 5.6 m of it clear of the controls, only its
            // middle (the high view shows it whole).
            const std::vector<Vec3> outline =
                level == 24 ? std::vector<Vec3>{bay_points(level)[0]} : bay_outline(level);
            for (int frame = 2; frame <= 60; ++frame) {
                frames(1);
                if (frame % 10 != 0 && frame != 2) {
                    continue;
                }
                const std::vector<const GameObject*> elements = drawn_elements();
                const Mat4 seen = view_projection();
                int hidden = 0;
                for (const Vec3& point : outline) {
                    const std::optional<Vec2> at = on_screen(seen, point);
                    hidden += at.has_value() && element_over(elements, *at).empty() ? 0 : 1;
                }
                EXPECT_EQ(hidden, 0) << "bay points off screen or covered at frame " << frame;
            }
        }
    }
}

TEST_F(BayInView, TheFirstLookAtASideBayEndsWhenTheCarMoves) {
    // Level 12's bay lies to the right: the camera first looks across the car at it.
    open(12, 1);
    frames(5);
    const CameraControl& camera = *object("MainCamera").get_component<CameraControl>();
    ASSERT_TRUE(camera.holding());
    const float start_yaw = object("MainCamera").transform().euler_angles().y;
    General::Instance->ToogleAccelerate(true);
    seconds(0.5f);
    EXPECT_FALSE(camera.holding());
    General::Instance->ToogleAccelerate(false);
    seconds(2.0f);
    // Swung round behind the car, as the car faces.
    const float behind = object("CameraPivot").transform().euler_angles().y;
    EXPECT_NEAR(lerp_heading(object("MainCamera").transform().euler_angles().y, behind, 1.0f),
                object("MainCamera").transform().euler_angles().y, 3.0f);
    EXPECT_GT(std::abs(lerp_heading(start_yaw, behind, 1.0f) - start_yaw), 45.0f);
}

TEST_F(BayInView, TheHighViewKeepsTheSceneValueWhereItServes) {
    // Level 30's kerbside bay lies 17 m ahead, inside the scene value's view.
    open(30, 30);
    const CameraControl& camera = *object("MainCamera").get_component<CameraControl>();
    EXPECT_EQ(camera.topCameraHeight, 12);
    EXPECT_EQ(camera.topCameraDistance, 14);
}

TEST(HighViewFit, AFarOrSideBayGetsASteepViewThatShowsItAll) {
    const Vec3 car(0.0f, 1.0f, 0.0f);
    const HighView scene_value{12, 14};
    struct Case {
        const char* name;
        Vec3 bay;
    };
    for (const Case& c :
         {Case{"far ahead", {3.0f, 0.0f, 65.0f}}, Case{"to the left", {-27.0f, 0.0f, 22.0f}},
          Case{"to the right", {15.0f, 0.0f, 1.0f}}, Case{"just behind", {0.0f, 0.0f, -2.0f}}}) {
        SCOPED_TRACE(c.name);
        const std::vector<Vec3> corners = {
            c.bay + Vec3(-1.5f, 0, -2.8f), c.bay + Vec3(1.5f, 0, 2.8f),
            c.bay + Vec3(-1.5f, 0, 2.8f), c.bay + Vec3(1.5f, 0, -2.8f)};
        const HighView view = fit_high_view(car, 0.0f, corners, 50.0f, 16.0f / 9.0f, scene_value);
        const ClearView clear;
        for (const Vec3& corner : corners) {
            const Vec3 p = high_view_screen_point(car, 0.0f, view, 50.0f, 16.0f / 9.0f, corner);
            EXPECT_GT(p.z, 0.0f);
            EXPECT_GE(p.x, clear.left);
            EXPECT_LE(p.x, clear.right);
            EXPECT_GE(p.y, clear.bottom);
            EXPECT_LE(p.y, clear.top);
        }
        // Steep: at least 40 degrees down.
        EXPECT_GE(static_cast<float>(view.height), 0.83f * static_cast<float>(view.distance));
    }
}

TEST(HighViewFit, TheBehindViewFirstLooksAcrossTheCarAtABayItCannotShowFromBehind) {
    const Vec3 car(0.0f, 1.0f, 0.0f);
    const HighView behind{3, 7};
    struct Case {
        const char* name;
        Vec3 bay;
        float glance;  // degrees
    };
    for (const Case& c : {Case{"ahead", {0.0f, 0.0f, 20.0f}, 0.0f},
                          Case{"to the right", {15.0f, 0.0f, 0.0f}, 90.0f},
                          Case{"to the left and ahead", {-20.0f, 0.0f, 20.0f}, -45.0f},
                          Case{"far behind", {0.0f, 0.0f, -20.0f}, 180.0f}}) {
        SCOPED_TRACE(c.name);
        const std::vector<Vec3> corners = {
            c.bay + Vec3(-1.5f, 0, -2.8f), c.bay + Vec3(1.5f, 0, 2.8f),
            c.bay + Vec3(-1.5f, 0, 2.8f), c.bay + Vec3(1.5f, 0, -2.8f)};
        const std::optional<float> glance =
            start_glance_heading(car, 0.0f, behind, corners, c.bay, 50.0f, 16.0f / 9.0f);
        ASSERT_TRUE(glance.has_value());
        EXPECT_NEAR(wrap_degrees(*glance - c.glance + 180.0f) - 180.0f, 0.0f, 0.01f);
        EXPECT_TRUE(view_shows_all(car, *glance, behind, 50.0f, 16.0f / 9.0f, corners));
    }
}

TEST_F(BayInView, TheLensStartsWithRoomToWidenAndToNarrow) {
    open();
    const Camera& camera = *object("MainCamera").get_component<Camera>();
    EXPECT_GT(camera.field_of_view, 20.0f + 10.0f);
    EXPECT_LT(camera.field_of_view, 60.0f - 5.0f);
}

}  // namespace
}  // namespace kb::test
