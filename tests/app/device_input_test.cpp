// The window's device events reaching the input model: fingers with the device's large ids
// become small touch ids after the mouse's 0, a pad appears when it first speaks, and the
// loss of focus is passed on.
#include <gtest/gtest.h>

#include "app/device_input.h"
#include "engine/input/input.h"

namespace kb {
namespace {

TEST(DeviceInput, FingersPadsAndFocusReachTheInputModel) {
    Input input;
    DeviceInput devices(input);
    FrameEvents frame;
    frame.input.push_back(TouchEvent{987654321, FingerPhase::Began, {100, 200}});
    frame.input.push_back(TouchEvent{42, FingerPhase::Began, {900, 150}});
    frame.input.push_back(ControllerAxisEvent{3, "righttrigger", 1.0f});
    devices.feed(frame);
    input.before_frame();
    ASSERT_EQ(input.touch_count(), 2);
    EXPECT_EQ(input.touch(0).id, 1);
    EXPECT_EQ(input.touch(1).id, 2);
    EXPECT_EQ(input.touch(1).position, Vec2(900, 150));
    EXPECT_TRUE(input.pad_connected());
    EXPECT_FLOAT_EQ(input.pad_axis("righttrigger"), 1.0f);

    // The first finger lifts as another goes down: in that frame they must not share an id.
    FrameEvents next;
    next.input.push_back(TouchEvent{987654321, FingerPhase::Ended, {100, 200}});
    next.input.push_back(TouchEvent{7, FingerPhase::Began, {500, 300}});
    next.focus_lost = true;
    devices.feed(next);
    input.before_frame();
    EXPECT_TRUE(input.focus_lost());
    auto id_at = [&](Vec2 p) {
        for (int i = 0; i < input.touch_count(); ++i) {
            if (input.touch(i).position == p) {
                return input.touch(i).id;
            }
        }
        return -1;
    };
    EXPECT_EQ(id_at({100, 200}), 1);
    EXPECT_EQ(id_at({500, 300}), 3);
    // A frame later the lifted finger's id is free for the next one.
    FrameEvents later;
    later.input.push_back(TouchEvent{8, FingerPhase::Began, {50, 60}});
    devices.feed(later);
    input.before_frame();
    EXPECT_EQ(id_at({50, 60}), 1);
}

// The window's left button (1) is the input model's button 0, the one that works the
// on-screen controls as touch 0; the right button (3) is button 2 and touches nothing.
TEST(DeviceInput, TheLeftButtonIsTheMouseTouch) {
    Input input;
    input.set_mouse_as_touch(true);
    DeviceInput devices(input);
    FrameEvents frame;
    frame.input.push_back(MouseButtonEvent{{640, 360}, 3, true});
    devices.feed(frame);
    input.before_frame();
    EXPECT_TRUE(input.mouse_button_down(2));
    EXPECT_EQ(input.touch_count(), 0);
    FrameEvents left;
    left.input.push_back(MouseButtonEvent{{475, 270}, 1, true});
    devices.feed(left);
    input.before_frame();
    EXPECT_TRUE(input.mouse_button_down(0));
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touch(0).id, 0);
    EXPECT_EQ(input.touch(0).position, Vec2(475, 270));
}

// A pad pulled out mid-drive lets go of its trigger and buttons at once; plugged back in it
// is a pad again, and a second report of a pad already known adds nothing.
TEST(DeviceInput, APadUnpluggedLetsGoOfEverythingItHeld) {
    Input input;
    DeviceInput devices(input);
    auto feed = [&](std::vector<InputEvent> events) {
        FrameEvents frame;
        frame.input = std::move(events);
        devices.feed(frame);
        input.before_frame();
    };
    feed({ControllerDeviceEvent{5, true}, ControllerDeviceEvent{5, true}});
    EXPECT_TRUE(input.pad_connected());
    feed({ControllerAxisEvent{5, "righttrigger", 1.0f}, ControllerButtonEvent{5, "b", true}});
    EXPECT_FLOAT_EQ(input.pad_axis("righttrigger"), 1.0f);
    EXPECT_TRUE(input.pad_button("b"));

    feed({ControllerDeviceEvent{5, false}});
    EXPECT_FALSE(input.pad_connected());
    EXPECT_FLOAT_EQ(input.pad_axis("righttrigger"), 0.0f);
    EXPECT_FALSE(input.pad_button("b"));

    // Unplugging a pad never seen changes nothing; plugging one in again works.
    feed({ControllerDeviceEvent{9, false}, ControllerDeviceEvent{5, true}});
    EXPECT_TRUE(input.pad_connected());
    EXPECT_FLOAT_EQ(input.pad_axis("righttrigger"), 0.0f);
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

// A key carries both the layout's name and its place; the place is what the bindings read,
// whatever name the layout gave the key (here the key right of Tab, printed Z).
TEST(DeviceInput, KeysArriveByNameAndByPlace) {
    Input input;
    DeviceInput devices(input);
    FrameEvents frame;
    KeyEvent z;
    z.key = "z";
    z.scancode = scancode_from_name("W");
    z.down = true;
    frame.input.push_back(z);
    devices.feed(frame);
    input.before_frame();
    EXPECT_TRUE(input.key("z"));
    EXPECT_TRUE(input.key_at(scancode_from_name("W")));
    EXPECT_FALSE(input.key_at(scancode_from_name("Z")));
    EXPECT_EQ(input.key_positions_down_now(), std::vector<Scancode>{scancode_from_name("W")});
}

}  // namespace
}  // namespace kb
