// Script commands for the driver's other devices: a game pad and the window's focus.
#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/field_text.h"
#include "engine/input/control_bindings.h"
#include "engine/input/input.h"

namespace kb {

namespace {

// Turns a run without an Input system into a failure of the script line, so the steps below can
// use the reference directly.
Input& input_of(ScriptRunner& r) {
    Input* input = r.engine().system<Input>();
    if (input == nullptr) {
        throw ScriptFailure("no input in this run");
    }
    return *input;
}

std::string check_pad(const std::vector<std::string>& a) {
    // check_int goes first, so parse_int_text is only asked about text that has passed as a whole
    // number.
    if (!check_int(a[0]).empty() || parse_int_text(a[0]) < 0) {
        return "the pad ID is a whole number, 0 or more";
    }
    const std::string& what = a[1];
    // The table lets two to four arguments through for every form, so each branch tests its exact
    // count before reading further words.
    if (what == "connect" || what == "disconnect") {
        return a.size() == 2 ? std::string() : "pad ID " + what + " takes nothing more";
    }
    if (what == "axis") {
        if (a.size() != 4) {
            return "expected pad ID axis NAME VALUE";
        }
        if (!ControlBindings::valid_pad_reading(a[2])) {
            // A name no pad reports would never reach the game.
            return "\"" + a[2] +
                   "\" is not a pad axis (leftx, lefty, rightx, righty, lefttrigger or "
                   "righttrigger)";
        }
        // Both ends are allowed: -1 and 1 pass, 1.5 is refused. The step dereferences the same
        // parse untested and relies on this.
        const auto value = parse_number(a[3]);
        return value && *value >= -1.0 && *value <= 1.0
                   ? std::string()
                   : "an axis reads from -1 to 1, not \"" + a[3] + "\"";
    }
    if (what == "button") {
        if (a.size() != 4) {
            return "expected pad ID button NAME down|up";
        }
        if (!ControlBindings::valid_pad_button(a[2])) {
            return "\"" + a[2] + "\" is not a pad button (a, b, x, y, start, back, dpleft, ...)";
        }
        return a[3] == "down" || a[3] == "up" ? std::string()
                                              : "expected down or up, not \"" + a[3] + "\"";
    }
    return "expected connect, disconnect, axis or button, not \"" + what + "\"";
}

}  // namespace

// Adds the pad and focus commands. Their steps push events into Input, as a device would, and do
// not change game state themselves. Arguments are parsed again in the step because a check returns
// only an error text.
void add_drive_commands(ScriptCommandTable& table) {
    table.add({"pad", 2, 4,
               "pad ID connect|disconnect | pad ID axis NAME VALUE | pad ID button NAME down|up",
               check_pad, [](ScriptRunner& r, const auto& a) {
                   Input& in = input_of(r);
                   const int pad = parse_int_text(a[0]);
                   if (a[1] == "connect") {
                       in.push_pad_added(pad);
                   } else if (a[1] == "disconnect") {
                       in.push_pad_removed(pad);
                   } else if (a[1] == "axis") {
                       in.push_pad_axis(pad, a[2], static_cast<float>(*parse_number(a[3])));
                   } else {
                       // What is left is "button", and a[3] is "down" or "up" by now, so one
                       // comparison gives the pressed state.
                       in.push_pad_button(pad, a[2], a[3] == "down");
                   }
               }});

    // "lost" is the only word accepted, so the step has no need to look at its arguments.
    table.add({"focus", 1, 1, "focus lost",
               [](const auto& a) {
                   return a[0] == "lost" ? std::string() : "expected lost, not \"" + a[0] + "\"";
               },
               [](ScriptRunner& r, const auto&) { input_of(r).push_focus_lost(); }});
}

}  // namespace kb
