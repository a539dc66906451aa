// The driving bindings: what the defaults hold, keys (by position) and pad inputs read
// through them, a key or pad input given to a second action refused with the name of the
// first, and the names a player reads for keys and pad inputs.
#include <gtest/gtest.h>

#include "engine/input/control_bindings.h"
#include "engine/input/input.h"
#include "input/second_layout.h"

namespace kb {
namespace {

Scancode at(const char* position) {
    return scancode_from_name(position);
}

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
        {"a free key", [](ControlBindings& b) { return b.add_key(DriveAction::Brake, at("K")); },
         ""},
        {"another action's key",
         [](ControlBindings& b) { return b.add_key(DriveAction::Brake, at("W")); },
         "the key \"W\" is already bound to Accelerate"},
        {"another action's pad button",
         [](ControlBindings& b) { return b.add_pad(DriveAction::Camera, "start"); },
         "the pad input \"start\" is already bound to Pause"},
        {"a key listed twice",
         [](ControlBindings& b) {
             return b.set_keys(DriveAction::Camera, {at("V"), at("V")});
         },
         "the key \"V\" is listed twice"},
        {"no key at all",
         [](ControlBindings& b) { return b.set_keys(DriveAction::Camera, {kNoScancode}); },
         "an empty key name"},
        {"an unknown pad input",
         [](ControlBindings& b) { return b.set_pad(DriveAction::Camera, {"leftx"}); },
         "\"leftx\" is not a pad input (a button such as \"a\" or \"dpleft\", a trigger, or a "
         "stick direction such as \"leftx-\")"},
        {"a key of its own action again",
         [](ControlBindings& b) { return b.add_key(DriveAction::Accelerate, at("W")); }, ""},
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
    EXPECT_EQ(b.set_keys(DriveAction::Accelerate, {at("Up")}), "");
    EXPECT_EQ(b.add_key(DriveAction::Brake, at("W")), "");
    EXPECT_EQ(b.key_owner(at("W")), DriveAction::Brake);
}

// On a layout where the key right of Tab prints Z, that key still accelerates (it is where W
// is on a US keyboard), and the key that prints W does nothing.
TEST(ControlBindings, KeysWorkByPositionOnASecondLayout) {
    const FrenchLayoutInForce french;
    const ControlBindings b = ControlBindings::defaults();
    Input input;
    input.push_key("z", true);  // the layout finds its position
    input.before_frame();
    EXPECT_TRUE(input.key("z"));
    EXPECT_TRUE(input.key_at(at("W")));
    EXPECT_TRUE(b.held(input, DriveAction::Accelerate));
    EXPECT_EQ(input.axis("Vertical"), 1.0f) << "the axes follow the positions too";
    input.push_key("z", false);
    input.push_key("w", true);  // where Z is on a US keyboard
    input.before_frame();
    EXPECT_FALSE(b.held(input, DriveAction::Accelerate));
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    // The bindings show the layout's own names for the same places.
    EXPECT_EQ(key_label(b.keys(DriveAction::Accelerate)[1]), "Z");
    EXPECT_EQ(key_label(b.keys(DriveAction::Left)[1]), "Q");
    EXPECT_EQ(key_label(b.keys(DriveAction::TiltLeft)[0]), "A");
    EXPECT_EQ(key_label(b.keys(DriveAction::Brake)[1]), "S");
}

TEST(ControlBindings, KeyPositionsHaveStableNamesThatLeadBack) {
    for (const char* name : {"W", "Up", "Left Shift", "Keypad 4", "Escape", "Space", "F12", ";"}) {
        const Scancode code = scancode_from_name(name);
        EXPECT_NE(code, kNoScancode) << name;
        EXPECT_EQ(scancode_name(code), name);
    }
    EXPECT_EQ(scancode_from_name("w"), scancode_from_name("W")) << "any case";
    EXPECT_EQ(scancode_from_name("notakey"), kNoScancode);
    EXPECT_EQ(scancode_from_name(""), kNoScancode);
    EXPECT_EQ(scancode_name(kNoScancode), "");
    EXPECT_EQ(scancode_name(-3), "");
    EXPECT_EQ(scancode_name(100000), "");
}

TEST(ControlBindings, PadInputsAndActionsReadAsAPlayerWouldSayThem) {
    const std::pair<const char*, const char*> pads[] = {
        {"righttrigger", "Right trigger"}, {"lefttrigger", "Left trigger"},
        {"leftx-", "Left stick left"},     {"leftx+", "Left stick right"},
        {"lefty-", "Left stick up"},       {"righty+", "Right stick down"},
        {"dpleft", "D-pad left"},          {"b", "B button"},
        {"start", "Start button"},         {"leftshoulder", "Left shoulder"},
        {"leftx", "Left stick across"},    {"mystery", "mystery"},
    };
    for (const auto& [input, label] : pads) {
        EXPECT_EQ(pad_input_label(input), label) << input;
    }
    // Every input a pad can report has a name of its own.
    for (const std::string& input : ControlBindings::pad_axis_inputs()) {
        EXPECT_NE(pad_input_label(input), input) << input;
    }
    for (DriveAction a : all_actions()) {
        const std::string phrase(action_phrase(a));
        EXPECT_FALSE(phrase.empty());
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(phrase[0]))) << phrase;
    }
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
