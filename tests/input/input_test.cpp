// The input model: touch phases and movement frame by frame, keys, the mouse and the back
// action, as pushed by a backend between frames.
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace kb {
namespace {

// A push shows up only after the next before_frame, so each block below pushes first, then steps,
// then reads.
TEST(Input, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    Input in;
    in.push_touch_down(4, {100, 100});
    in.before_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).delta, Vec2(0, 0));

    in.push_touch_move(4, {110, 95});
    in.push_touch_down(9, {500, 500});
    in.before_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).delta, Vec2(10, -5));
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);

    in.before_frame();  // nothing pushed
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(0).delta, Vec2(0, 0));

    // Touch 4 last stood at (110, 95), so lifting at (120, 95) still reports a delta of (10, 0).
    // An ended or cancelled touch keeps its index for this one frame and is gone after the next
    // before_frame.
    in.push_touch_up(4, {120, 95});
    in.push_touch_cancel(9);
    in.before_frame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).delta, Vec2(10, 0));
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Cancelled);
    in.before_frame();
    EXPECT_EQ(in.touch_count(), 0);
}

TEST(Input, AQuickTapKeepsItsBeganFrame) {
    Input in;
    in.push_touch_down(0, {10, 10});
    in.push_touch_move(0, {20, 10});
    in.push_touch_up(0, {20, 10});
    std::vector<TouchPhase> phases;
    // touch_count is 0 until the first before_frame, so frame 0 must be let in by itself. After
    // that the loop stops once the touch is gone, and the limit of 4 keeps a touch that never
    // ended from looping forever.
    for (int frame = 0; frame < 4 && (frame == 0 || in.touch_count() > 0); ++frame) {
        in.before_frame();
        if (in.touch_count() > 0) {
            phases.push_back(in.touch(0).phase);
        }
    }
    // Down, move and up arrive before one frame, yet Began gets a frame of its own and Ended
    // follows in the next. The move never shows as a Moved phase.
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST(Input, KeysMouseTiltAndBack) {
    Input in;
    in.push_key("right", true);
    in.push_key("escape", true);
    in.push_mouse_position({100, 100});
    in.before_frame();
    in.push_mouse_position({130, 80});
    in.push_acceleration({0.5f, 0, -1});
    in.before_frame();
    EXPECT_TRUE(in.key("right"));
    EXPECT_FALSE(in.key_down("right")) << "went down in the previous frame";
    EXPECT_EQ(in.axis("Horizontal"), 1.0f);
    EXPECT_FALSE(in.back_pressed());
    // The pointer went from (100, 100) to (130, 80), and its 30 and -20 come out as a tenth: 3 and
    // -2.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -2.0f);
    EXPECT_EQ(in.acceleration(), Vec3(0.5f, 0, -1));
    EXPECT_EQ(in.axis("Nope"), 0.0f);

    in.push_key("right", false);
    in.push_back();
    in.before_frame();
    EXPECT_TRUE(in.key_up("right"));
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_TRUE(in.back_pressed());
}

TEST(Input, TheMouseCanActAsOneFinger) {
    Input in;
    in.set_mouse_as_touch(true);
    in.push_mouse_position({50, 50});
    in.push_mouse_button(0, true);
    in.push_mouse_position({60, 50});  // dragged before the first frame: moves next frame
    in.before_frame();
    ASSERT_EQ(in.touch_count(), 1);
    // The touch stays where the button went down for its Began frame. The drag to (60, 50) is held
    // back and appears below as the delta of 10 in the frame that ends it.
    EXPECT_EQ(in.touch(0).position, Vec2(50, 50));
    EXPECT_TRUE(in.mouse_button_down(0));
    in.push_mouse_button(0, false);
    in.before_frame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).delta, Vec2(10, 0));
    EXPECT_TRUE(in.mouse_button_up(0));
    in.before_frame();
    EXPECT_EQ(in.touch_count(), 0);
}

}  // namespace
}  // namespace kb
