// At the start of every shipped level the finish bay is never drawn under anything of the
// driving screen: no control, switch, read-out or plate, in the scheme of on-screen buttons and
// in the steering-wheel scheme. In the high view the whole bay is on screen on every level,
// together with the car; in the behind view, which shows only the way ahead, wherever the bay
// shows. And the lens starts with room for a pinch to widen the view as well as narrow it.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cameras/high_view_fit.h"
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

TEST_F(BayInView, TheLensStartsWithRoomToWidenAndToNarrow) {
    open();
    const Camera& camera = *object("MainCamera").get_component<Camera>();
    EXPECT_GT(camera.field_of_view, 20.0f + 10.0f);
    EXPECT_LT(camera.field_of_view, 60.0f - 5.0f);
}

}  // namespace
}  // namespace kb::test
