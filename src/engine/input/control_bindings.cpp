/*
 * Maps driving actions to keyboard scancodes and named pad inputs, and answers whether an action
 * is held. Fixed tables give the names of actions, pad inputs and keys; the validity checks and
 * labels read from them. Changes to an action's lists go through set_keys or set_pad, which check
 * the whole new list first and return the reason for a refusal, or an empty string once it is
 * stored. Through these setters an input belongs to one action at most, which the owner lookups
 * rely on. Analogue steering is separate: it reads one chosen stick axis as a signed value.
 */
#include "engine/input/control_bindings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/input/input.h"

namespace kb {

namespace {

// The keys that have a name of more than one character, as the keyboard reports them.
constexpr std::string_view kNamedKeys[] = {
    "return",
    "escape",
    "backspace",
    "tab",
    "space",
    "delete",
    "capslock",
    "printscreen",
    "scrolllock",
    "pause",
    "insert",
    "home",
    "pageup",
    "end",
    "pagedown",
    "right",
    "left",
    "down",
    "up",
    "numlock",
    "application",
    "power",
    "execute",
    "help",
    "menu",
    "select",
    "stop",
    "again",
    "undo",
    "cut",
    "copy",
    "paste",
    "find",
    "mute",
    "volumeup",
    "volumedown",
    "alterase",
    "sysreq",
    "cancel",
    "clear",
    "prior",
    "separator",
    "out",
    "oper",
    "clear / again",
    "crsel",
    "exsel",
    "thousandsseparator",
    "decimalseparator",
    "currencyunit",
    "currencysubunit",
    "left ctrl",
    "left shift",
    "left alt",
    "left gui",
    "right ctrl",
    "right shift",
    "right alt",
    "right gui",
    "modeswitch",
    "audionext",
    "audioprev",
    "audiostop",
    "audioplay",
    "audiomute",
    "mediaselect",
    "www",
    "mail",
    "calculator",
    "computer",
    "ac search",
    "ac home",
    "ac back",
    "ac forward",
    "ac stop",
    "ac refresh",
    "ac bookmarks",
    "brightnessdown",
    "brightnessup",
    "displayswitch",
    "kbdillumtoggle",
    "kbdillumdown",
    "kbdillumup",
    "eject",
    "sleep",
    "app1",
    "app2",
    "audiorewind",
    "audiofastforward",
    "softleft",
    "softright",
    "call",
    "endcall",
    "keypad /",
    "keypad *",
    "keypad -",
    "keypad +",
    "keypad enter",
    "keypad 1",
    "keypad 2",
    "keypad 3",
    "keypad 4",
    "keypad 5",
    "keypad 6",
    "keypad 7",
    "keypad 8",
    "keypad 9",
    "keypad 0",
    "keypad .",
    "keypad =",
    "keypad ,",
    "keypad = (as400)",
    "keypad 00",
    "keypad 000",
    "keypad (",
    "keypad )",
    "keypad {",
    "keypad }",
    "keypad tab",
    "keypad backspace",
    "keypad a",
    "keypad b",
    "keypad c",
    "keypad d",
    "keypad e",
    "keypad f",
    "keypad xor",
    "keypad ^",
    "keypad %",
    "keypad <",
    "keypad >",
    "keypad &",
    "keypad &&",
    "keypad |",
    "keypad ||",
    "keypad :",
    "keypad #",
    "keypad space",
    "keypad @",
    "keypad !",
    "keypad memstore",
    "keypad memrecall",
    "keypad memclear",
    "keypad memadd",
    "keypad memsubtract",
    "keypad memmultiply",
    "keypad memdivide",
    "keypad +/-",
    "keypad clear",
    "keypad clearentry",
    "keypad binary",
    "keypad octal",
    "keypad decimal",
    "keypad hexadecimal",
    "f1",
    "f2",
    "f3",
    "f4",
    "f5",
    "f6",
    "f7",
    "f8",
    "f9",
    "f10",
    "f11",
    "f12",
    "f13",
    "f14",
    "f15",
    "f16",
    "f17",
    "f18",
    "f19",
    "f20",
    "f21",
    "f22",
    "f23",
    "f24",
};

// The length of the UTF-8 sequence that starts with `lead`; 0 when it starts none.
std::size_t utf8_length(unsigned char lead) {
    // The high bits of the first byte tell the length: 0xC3 masked with 0xE0 is 0xC0, so two
    // bytes. A continuation byte such as 0xA9 matches none of the patterns and gives 0.
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

}  // namespace

// Accepts either a single character or an entry of kNamedKeys, both compared exactly as written.
bool ControlBindings::valid_key_name(std::string_view key) {
    if (key.empty()) {
        return false;
    }
    // A key that types a character is named by it (one character, of any script).
    const std::size_t length = utf8_length(static_cast<unsigned char>(key[0]));
    // True only when the whole name is one character. "up" starts with a one-byte character but
    // has two bytes, so it goes on to the table; a stray continuation byte has length 0 and does
    // so as well.
    if (length == key.size()) {
        // For a one-byte name the range is empty and the test passes. For "é" the second byte 0xA9
        // masked with 0xC0 is 0x80, so it passes too.
        const bool continuation_bytes_only = std::all_of(key.begin() + 1, key.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        });
        // Letters are named in lower case; control characters name no key.
        const auto lead = static_cast<unsigned char>(key[0]);
        // The blank, 0x20, is refused here because that key goes by "space" in the table. "a"
        // passes, "A" does not.
        const bool printable = length > 1 || (lead > 0x20 && lead != 0x7F && !std::isupper(lead));
        return continuation_bytes_only && printable;
    }
    return std::find(std::begin(kNamedKeys), std::end(kNamedKeys), key) != std::end(kNamedKeys);
}

namespace {

// The name is what action_from_name looks up, the label is used in messages to the player, and the
// phrase is a verb form to put into a sentence.
struct ActionNames {
    DriveAction action;
    std::string_view name;
    std::string_view label;
    std::string_view phrase;
};

// Rows are fetched by the action's numeric value, so they must stand in the order of DriveAction;
// a row out of place would give another action's name and label.
constexpr std::array<ActionNames, kDriveActionCount> kActions{{
    {DriveAction::Accelerate, "accelerate", "Accelerate", "accelerates"},
    {DriveAction::Brake, "brake", "Brake", "brakes"},
    {DriveAction::Left, "left", "Steer left", "steers left"},
    {DriveAction::Right, "right", "Steer right", "steers right"},
    {DriveAction::TiltLeft, "tilt_left", "Tilt left", "tilts left"},
    {DriveAction::TiltRight, "tilt_right", "Tilt right", "tilts right"},
    {DriveAction::Reverse, "reverse", "Reverse gear", "works the reverse gear"},
    {DriveAction::Camera, "camera", "Camera", "changes the camera"},
    {DriveAction::Pause, "pause", "Pause", "pauses the game"},
}};

// Pad inputs as a player reads them.
constexpr std::pair<std::string_view, std::string_view> kPadLabels[] = {
    {"a", "A button"},
    {"b", "B button"},
    {"x", "X button"},
    {"y", "Y button"},
    {"back", "Back button"},
    {"guide", "Guide button"},
    {"start", "Start button"},
    {"leftstick", "Left stick press"},
    {"rightstick", "Right stick press"},
    {"leftshoulder", "Left shoulder"},
    {"rightshoulder", "Right shoulder"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
    {"misc1", "Extra button"},
    {"paddle1", "Paddle 1"},
    {"paddle2", "Paddle 2"},
    {"paddle3", "Paddle 3"},
    {"paddle4", "Paddle 4"},
    {"touchpad", "Touchpad press"},
    {"lefttrigger", "Left trigger"},
    {"righttrigger", "Right trigger"},
    // Sticks: x grows to the right, y downwards.
    {"leftx-", "Left stick left"},
    {"leftx+", "Left stick right"},
    {"lefty-", "Left stick up"},
    {"lefty+", "Left stick down"},
    {"rightx-", "Right stick left"},
    {"rightx+", "Right stick right"},
    {"righty-", "Right stick up"},
    {"righty+", "Right stick down"},
    {"leftx", "Left stick across"},
    {"lefty", "Left stick up and down"},
    {"rightx", "Right stick across"},
    {"righty", "Right stick up and down"},
};

// The size must match the number of names. With too few names the rest would be empty views, and
// an empty input would then count as a button.
constexpr std::array<std::string_view, 21> kPadButtons{"a",
                                                       "b",
                                                       "x",
                                                       "y",
                                                       "back",
                                                       "guide",
                                                       "start",
                                                       "leftstick",
                                                       "rightstick",
                                                       "leftshoulder",
                                                       "rightshoulder",
                                                       "dpup",
                                                       "dpdown",
                                                       "dpleft",
                                                       "dpright",
                                                       "misc1",
                                                       "paddle1",
                                                       "paddle2",
                                                       "paddle3",
                                                       "paddle4",
                                                       "touchpad"};
// Whole axes. A binding needs one direction of a stick, written with a trailing "-" or "+", while
// steering takes the axis without a sign.
constexpr std::array<std::string_view, 4> kSticks{"leftx", "lefty", "rightx", "righty"};
constexpr std::array<std::string_view, 2> kTriggers{"lefttrigger", "righttrigger"};

// Serves the fixed name arrays as well as a binding's vector of strings.
template <class List>
bool listed(const List& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool listed(const std::vector<Scancode>& list, Scancode key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// Used as a position in the action table and in the key and pad lists, so the value must lie from
// 0 up to kDriveActionCount - 1.
std::size_t index(DriveAction action) {
    return static_cast<std::size_t>(action);
}

// How far a pad input is pressed, 0 to 1.
float pad_press(const Input& input, const std::string& name) {
    // Triggers come first, since they are axes but have no sign at the end and would otherwise be
    // read as buttons.
    if (listed(kTriggers, name)) {
        return input.pad_axis(name);
    }
    // At least one character must stand before the sign, or there would be no axis to read.
    if (name.size() > 1 && (name.back() == '+' || name.back() == '-')) {
        const float value = input.pad_axis(name.substr(0, name.size() - 1));
        // Each direction sees only its own half of the axis: at leftx = -0.6, "leftx-" gives 0.6
        // and "leftx+" gives 0.
        return name.back() == '+' ? std::max(value, 0.0f) : std::max(-value, 0.0f);
    }
    return input.pad_button(name) ? 1.0f : 0.0f;
}

std::string shown(const std::string& input) {
    return "\"" + input + "\"";
}
std::string shown(Scancode key) {
    const std::string name = scancode_name(key);
    // A key without a name still has to be recognisable in a message, so its number is shown, for
    // example: number 300.
    return name.empty() ? "number " + std::to_string(key) : "\"" + name + "\"";
}
bool empty_entry(const std::string& input) {
    return input.empty();
}
bool empty_entry(Scancode key) {
    // Real keys lie strictly between kNoScancode and kScancodeLimit; a key name that could not be
    // resolved to one is caught here.
    return key <= kNoScancode || key >= kScancodeLimit;
}

// Empty when no entry of `list` is empty, repeated or taken by another action.
template <class T, class Owner>
std::string check_list(DriveAction action, const std::vector<T>& list, const char* what,
                       Owner owner) {
    // Stops at the first problem in list order, so the message names one entry even when several
    // are wrong.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (empty_entry(list[i])) {
            return std::string("an empty ") + what + " name";
        }
        // Searches only the entries before this one. In {W, S, W} the third finds the first at
        // position 0, not 2, and is reported; for the first entry the range is empty and nothing
        // is found.
        if (std::find(list.begin(), list.begin() + static_cast<long>(i), list[i]) !=
            list.begin() + static_cast<long>(i)) {
            return std::string("the ") + what + " " + shown(list[i]) + " is listed twice";
        }
        // The owner comes from the bindings now in force. An input that this same action already
        // holds is accepted, so a list can be set again with entries added, dropped or reordered.
        const std::optional<DriveAction> other = owner(list[i]);
        if (other && *other != action) {
            return std::string("the ") + what + " " + shown(list[i]) + " is already bound to " +
                   std::string(action_label(*other));
        }
    }
    return {};
}

}  // namespace

std::string_view action_name(DriveAction action) {
    return kActions[index(action)].name;
}

std::string_view action_label(DriveAction action) {
    return kActions[index(action)].label;
}

std::string_view action_phrase(DriveAction action) {
    return kActions[index(action)].phrase;
}

// An input without a label is returned as it is, so the player still sees something. The table
// also has the unsigned axes, so a steering axis can be labelled too.
std::string pad_input_label(const std::string& input) {
    for (const auto& [name, label] : kPadLabels) {
        if (name == input) {
            return std::string(label);
        }
    }
    return input;
}

// Matches the name column only, with case: "brake" is found, the label "Brake" is not.
std::optional<DriveAction> action_from_name(std::string_view name) {
    for (const ActionNames& a : kActions) {
        if (a.name == name) {
            return a.action;
        }
    }
    return std::nullopt;
}

const std::array<DriveAction, kDriveActionCount>& all_actions() {
    // Built once, on the first call, and kept for the rest of the program, so the returned
    // reference stays valid. The order is that of the action table.
    static const std::array<DriveAction, kDriveActionCount> actions = [] {
        std::array<DriveAction, kDriveActionCount> a{};
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = kActions[i].action;
        }
        return a;
    }();
    return actions;
}

// Fills the lists directly, without the checks of set_keys and set_pad. The rows below must
// therefore not share an input between actions, and their names must be ones that can be resolved.
ControlBindings ControlBindings::defaults() {
    ControlBindings b;
    auto set = [&](DriveAction a, std::vector<const char*> keys, std::vector<std::string> pad) {
        for (const char* key : keys) {
            // Keys are appended while the pad list is replaced, so an action is to be set once
            // here.
            b.keys_[index(a)].push_back(scancode_from_name(key));
        }
        b.pad_[index(a)] = std::move(pad);
    };
    // By position: the names are those of a US keyboard.
    set(DriveAction::Accelerate, {"Up", "W"}, {"righttrigger"});
    set(DriveAction::Brake, {"Down", "S"}, {"lefttrigger"});
    set(DriveAction::Left, {"Left", "A"}, {"dpleft", "leftx-"});
    set(DriveAction::Right, {"Right", "D"}, {"dpright", "leftx+"});
    set(DriveAction::TiltLeft, {"Q"}, {});
    set(DriveAction::TiltRight, {"E"}, {});
    set(DriveAction::Reverse, {"R"}, {"b"});
    set(DriveAction::Camera, {"C"}, {"y"});
    set(DriveAction::Pause, {"Escape"}, {"start"});
    return b;
}

const std::vector<Scancode>& ControlBindings::keys(DriveAction action) const {
    return keys_[index(action)];
}

const std::vector<std::string>& ControlBindings::pad(DriveAction action) const {
    return pad_[index(action)];
}

// Returns the first action that lists the key; as the setters refuse a key taken by another
// action, there is no second one to miss.
std::optional<DriveAction> ControlBindings::key_owner(Scancode key) const {
    for (DriveAction a : all_actions()) {
        if (listed(keys_[index(a)], key)) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<DriveAction> ControlBindings::pad_owner(const std::string& input) const {
    for (DriveAction a : all_actions()) {
        if (listed(pad_[index(a)], input)) {
            return a;
        }
    }
    return std::nullopt;
}

// Replaces the action's whole list or, on a refusal, leaves it untouched. An empty list passes the
// check and unbinds the action from the keyboard.
std::string ControlBindings::set_keys(DriveAction action, std::vector<Scancode> keys) {
    // To move a key from one action to another, it must be taken off the first before it is given
    // to the second.
    std::string why = check_list(action, keys, "key", [this](Scancode k) { return key_owner(k); });
    if (why.empty()) {
        keys_[index(action)] = std::move(keys);
    }
    return why;
}

std::string ControlBindings::set_pad(DriveAction action, std::vector<std::string> inputs) {
    // Names are checked before duplicates and owners, so a misspelt input is reported as such. An
    // empty name is refused here as well.
    for (const std::string& input : inputs) {
        if (!valid_pad_input(input)) {
            return "\"" + input +
                   "\" is not a pad input (a button such as \"a\" or \"dpleft\", a trigger, or "
                   "a stick direction such as \"leftx-\")";
        }
    }
    std::string why = check_list(action, inputs, "pad input",
                                 [this](const std::string& p) { return pad_owner(p); });
    // Nothing is stored until both checks have passed, so a list with one bad entry changes
    // nothing.
    if (why.empty()) {
        pad_[index(action)] = std::move(inputs);
    }
    return why;
}

// The axis is not compared with the pad lists: a stick may steer and have its two directions bound
// to actions at the same time.
std::string ControlBindings::set_steer_axis(const std::string& axis) {
    if (!valid_pad_axis(axis)) {
        return "\"" + axis + "\" is not a stick axis (leftx, lefty, rightx or righty)";
    }
    steer_axis_ = axis;
    return {};
}

// Extends a copy and hands it to set_keys, so the addition meets the same checks as a full list
// and a refusal leaves the binding as it was.
std::string ControlBindings::add_key(DriveAction action, Scancode key) {
    std::vector<Scancode> keys = keys_[index(action)];
    // Without this, adding a key the action already has would come back as listed twice instead of
    // counting as done.
    if (listed(keys, key)) {
        return {};  // already there
    }
    keys.push_back(key);
    return set_keys(action, std::move(keys));
}

// Works like add_key, with the check of the input's name made in set_pad.
std::string ControlBindings::add_pad(DriveAction action, const std::string& input) {
    std::vector<std::string> inputs = pad_[index(action)];
    if (listed(inputs, input)) {
        return {};
    }
    inputs.push_back(input);
    return set_pad(action, std::move(inputs));
}

// One pressed input is enough, from either device; an action with both lists empty is never held.
bool ControlBindings::held(const Input& input, DriveAction action) const {
    for (Scancode k : keys_[index(action)]) {
        if (input.key_at(k)) {
            return true;
        }
    }
    for (const std::string& p : pad_[index(action)]) {
        if (pad_input_pressed(input, p)) {
            return true;
        }
    }
    return false;
}

bool ControlBindings::pad_input_pressed(const Input& input, const std::string& name) {
    // The sign at the end tells a stick direction from the rest. Buttons read exactly 0 or 1 and
    // share the trigger threshold.
    const bool stick = !name.empty() && (name.back() == '+' || name.back() == '-');
    // The press must exceed the threshold; a value equal to it does not count.
    return pad_press(input, name) > (stick ? kStickPressed : kTriggerPressed);
}

// Gives ten names: the two triggers, then "leftx-", "leftx+" and so on for the four sticks. All of
// them pass valid_pad_input, so they can be bound as they are.
std::vector<std::string> ControlBindings::pad_axis_inputs() {
    std::vector<std::string> out(kTriggers.begin(), kTriggers.end());
    for (std::string_view stick : kSticks) {
        out.push_back(std::string(stick) + "-");
        out.push_back(std::string(stick) + "+");
    }
    return out;
}

// Keeps the sign and the amount, unlike held, which only answers yes or no. The clamp guarantees
// the range -1 to 1 to the caller.
float ControlBindings::steer(const Input& input) const {
    return std::clamp(input.pad_axis(steer_axis_), -1.0f, 1.0f);
}

bool ControlBindings::valid_pad_input(const std::string& input) {
    if (listed(kPadButtons, input) || listed(kTriggers, input)) {
        return true;
    }
    // "leftx-" is cut to "leftx" and found among the sticks. A bare "leftx" is refused, since it
    // does not say which direction counts as pressed, and so is "lefttrigger+", as triggers take
    // no sign.
    return input.size() > 1 && (input.back() == '+' || input.back() == '-') &&
           listed(kSticks, std::string_view(input).substr(0, input.size() - 1));
}

// Sticks only: a trigger is no steering axis.
bool ControlBindings::valid_pad_axis(const std::string& axis) {
    return listed(kSticks, axis);
}

bool ControlBindings::valid_pad_button(std::string_view button) {
    return listed(kPadButtons, button);
}

// Accepts axes that give a value when read whole, so "leftx" and "lefttrigger" pass, while the
// bound form "leftx-" and button names do not.
bool ControlBindings::valid_pad_reading(std::string_view axis) {
    return listed(kSticks, axis) || listed(kTriggers, axis);
}

}  // namespace kb
