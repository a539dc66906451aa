// The driving bindings: what the defaults hold, keys and pad inputs read through them, and a
// key or pad input given to a second action refused with the name of the first.
#include <gtest/gtest.h>

#include "engine/input/control_bindings.h"
#include "engine/input/input.h"

namespace kb {
namespace {

TEST(ControlBindings, ReadKeysTriggersSticksAndButtonsThroughTheBindings) {
    const ControlBindings b = ControlBindings::defaults();
    Input input;
    input.push_key("w", true);
    input.push_pad_axis(0, "lefttrigger", 0.2f);  // short of its press point
    input.push_pad_axis(0, "leftx", -0.6f);
    input.push_pad_button(0, "b", true);
    input.before_frame();
    EXPECT_TRUE(b.held(input, DriveAction::Accelerate));
    EXPECT_FALSE(b.held(input, DriveAction::Brake));
    EXPECT_TRUE(b.held(input, DriveAction::Left));
    EXPECT_FALSE(b.held(input, DriveAction::Right));
    EXPECT_TRUE(b.held(input, DriveAction::Reverse));
    EXPECT_FLOAT_EQ(b.steer(input), -0.6f);

    input.push_pad_axis(0, "lefttrigger", 0.8f);
    input.before_frame();
    EXPECT_TRUE(b.held(input, DriveAction::Brake));
}

TEST(ControlBindings, ConflictsAreRefusedAndNameTheActionThatHasTheInput) {
    struct Case {
        const char* what;
        std::string (*change)(ControlBindings&);
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"a free key", [](ControlBindings& b) { return b.add_key(DriveAction::Brake, "k"); }, ""},
        {"another action's key",
         [](ControlBindings& b) { return b.add_key(DriveAction::Brake, "w"); },
         "the key \"w\" is already bound to Accelerate"},
        {"another action's pad button",
         [](ControlBindings& b) { return b.add_pad(DriveAction::Camera, "start"); },
         "the pad input \"start\" is already bound to Pause"},
        {"a key listed twice",
         [](ControlBindings& b) {
             return b.set_keys(DriveAction::Camera, {"v", "v"});
         },
         "the key \"v\" is listed twice"},
        {"an unknown pad input",
         [](ControlBindings& b) { return b.set_pad(DriveAction::Camera, {"leftx"}); },
         "\"leftx\" is not a pad input (a button such as \"a\" or \"dpleft\", a trigger, or a "
         "stick direction such as \"leftx-\")"},
        {"a key of its own action again",
         [](ControlBindings& b) { return b.add_key(DriveAction::Accelerate, "w"); }, ""},
    };
    for (const Case& c : cases) {
        ControlBindings b = ControlBindings::defaults();
        const ControlBindings before = b;
        EXPECT_EQ(c.change(b), c.refusal) << c.what;
        if (std::string(c.refusal).empty()) {
            continue;
        }
        EXPECT_EQ(b, before) << c.what << ": a refused change leaves the bindings as they were";
    }
    // A key moved from one action to another once the first has let it go.
    ControlBindings b = ControlBindings::defaults();
    EXPECT_EQ(b.set_keys(DriveAction::Accelerate, {"up"}), "");
    EXPECT_EQ(b.add_key(DriveAction::Brake, "w"), "");
    EXPECT_EQ(b.key_owner("w"), DriveAction::Brake);
}

TEST(ControlBindings, KeyNamesAreThoseAKeyboardCanReport) {
    for (const char* name : {"w", "1", "/", "left", "space", "escape", "return", "keypad 4",
                             "keypad enter", "left shift", "right ctrl", "f1", "f12", "f24",
                             "\xc3\xa4" /* a letter of another alphabet */}) {
        EXPECT_TRUE(ControlBindings::valid_key_name(name)) << name;
    }
    for (const char* name : {"", "notakey", "W", "Left", " ", "ww", "keypad", "f25", "left  shift",
                             "\x7f", "\t", "\xc3" /* half a character */, "\xa4"}) {
        EXPECT_FALSE(ControlBindings::valid_key_name(name)) << name;
    }
}

}  // namespace
}  // namespace kb
