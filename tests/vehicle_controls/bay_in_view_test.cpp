// At the start of every shipped level, in the behind view every level starts in, the finish
// bay is never drawn under an on-screen control. (In the high view two far-off bays sit at
// the top corners of the screen, under the scheme switch and the camera button.) And the lens
// starts with room for a pinch to widen the view as well as narrow it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "levels/level_library.h"
#include "vehicle_controls/gameplay_fixture.h"

namespace kb::test {
namespace {

class BayInView : public GameplayFixture {
  protected:
    // Where the bay's centre shows on the 1280 x 720 screen, or nothing when it is off it.
    std::optional<Vec2> bay_on_screen(int level) {
        GameObject* bay = object("Level" + std::to_string(level)).find_descendant("FinishBay");
        const Camera& camera = *object("MainCamera").get_component<Camera>();
        const Vec4 clip = camera.projection_matrix(1280.0f / 720.0f) * camera.view_matrix() *
                          Vec4(bay->transform().position(), 1.0f);
        if (clip.w <= 0.0f) {
            return std::nullopt;
        }
        const Vec2 ndc = Vec2(clip) / clip.w;
        if (std::abs(ndc.x) > 1.0f || std::abs(ndc.y) > 1.0f) {
            return std::nullopt;
        }
        return Vec2((ndc.x + 1.0f) * 640.0f, (ndc.y + 1.0f) * 360.0f);
    }
    // The name of the control drawn over `point`, or "" for none.
    std::string control_over(Vec2 point) {
        for (const char* name :
             {"Pause", "ChangeCamera", "ControllerChangeSteering", "LevelPlate", "SpeedPlate",
              "Left", "Right", "Accelerate", "Brake", "ReverseButton", "steeringWheel"}) {
            GameObject* o = engine.find(name);
            if (o != nullptr && o->get_component<RectTransform>()->contains_screen_point(point)) {
                return name;
            }
        }
        return "";
    }
};

TEST_F(BayInView, NoShippedLevelStartsWithItsBayUnderAControl) {
    engine.store().write("Controller", 1);
    int seen = 0;
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        open(level, 90);
        if (const std::optional<Vec2> at = bay_on_screen(level)) {
            ++seen;
            EXPECT_EQ(control_over(*at), "") << "bay at " << at->x << ", " << at->y;
        }
    }
    EXPECT_GT(seen, 35);  // most levels show their bay from the start
}

TEST_F(BayInView, TheLensStartsWithRoomToWidenAndToNarrow) {
    open();
    const Camera& camera = *object("MainCamera").get_component<Camera>();
    EXPECT_GT(camera.field_of_view, 20.0f + 10.0f);
    EXPECT_LT(camera.field_of_view, 60.0f - 5.0f);
}

}  // namespace
}  // namespace kb::test
