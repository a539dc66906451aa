// Game pads and the window's focus in the input model: pads read as one, buttons have their
// frame edges, an unplugged pad lets go of everything, and a lost focus shows for one frame.
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace kb {
namespace {

TEST(PadInput, PadsReadAsOneAndLetGoWhenUnplugged) {
    Input in;
    EXPECT_FALSE(in.pad_connected());
    in.push_pad_added(3);
    in.push_pad_axis(3, "leftx", -0.4f);
    in.push_pad_axis(5, "leftx", 0.7f);  // a pad not announced counts as plugged in
    in.push_pad_axis(5, "righttrigger", 2.0f);
    in.push_pad_button(3, "b", true);
    in.before_frame();
    EXPECT_TRUE(in.pad_connected());
    EXPECT_FLOAT_EQ(in.pad_axis("leftx"), 0.7f);  // the pad pushed furthest decides
    EXPECT_FLOAT_EQ(in.pad_axis("righttrigger"), 1.0f);
    EXPECT_FLOAT_EQ(in.pad_axis("lefty"), 0.0f);
    EXPECT_TRUE(in.pad_button("b"));
    EXPECT_TRUE(in.pad_button_down("b"));

    in.before_frame();
    EXPECT_TRUE(in.pad_button("b"));
    EXPECT_FALSE(in.pad_button_down("b"));

    in.push_pad_removed(5);
    in.push_pad_removed(3);
    in.before_frame();
    EXPECT_FALSE(in.pad_connected());
    EXPECT_FLOAT_EQ(in.pad_axis("leftx"), 0.0f);
    EXPECT_FLOAT_EQ(in.pad_axis("righttrigger"), 0.0f);
    EXPECT_FALSE(in.pad_button("b"));
}

TEST(PadInput, ALostFocusShowsForOneFrame) {
    Input in;
    in.push_focus_lost();
    in.before_frame();
    EXPECT_TRUE(in.focus_lost());
    in.before_frame();
    EXPECT_FALSE(in.focus_lost());
}

}  // namespace
}  // namespace kb
