// Script commands that act as the player: buttons by name, touches, keys, tilt, back.
#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/core/engine.h"
#include "engine/input/control_bindings.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

namespace kb {

namespace {

// Scripts press buttons with a pointer of their own, apart from the mouse and the fingers.
constexpr int kScriptPointer = -2;

// The commands below that feed input go through here, so a run without an Input system fails the
// script instead of dereferencing null.
Input& input_of(ScriptRunner& r) {
    Input* input = r.engine().system<Input>();
    if (input == nullptr) {
        throw ScriptFailure("no input in this run");
    }
    return *input;
}

// The first button named `name` that is active in hierarchy and can be pressed now.
Button& pressable_button(ScriptRunner& r, const std::string& name) {
    // These two flags only choose the failure message once the loop has found no active button: a
    // closed panel, an object that isn't a button, or no such name.
    bool inactive = false;
    bool exists = false;
    for (const auto& o : r.engine().objects()) {
        if (o->is_destroyed() || o->name() != name) {
            continue;
        }
        exists = true;
        Button* b = o->get_component<Button>();
        if (b == nullptr) {
            continue;
        }
        if (!o->active_in_hierarchy()) {
            inactive = true;
            continue;
        }
        // The first active button of the name decides. If it is disabled or not interactable the
        // search ends with that reason, and later objects of the same name are not tried.
        if (!b->enabled()) {
            throw ScriptFailure("the button " + name + " is disabled");
        }
        if (!b->interactable()) {
            throw ScriptFailure("the button " + name + " is not interactable");
        }
        return *b;
    }
    // Tested before exists, which is also true here, so that the more exact reason is the one
    // reported.
    if (inactive) {
        throw ScriptFailure("the button " + name + " is not active (its panel is closed?)");
    }
    throw ScriptFailure(exists ? "the object " + name + " is not a button"
                               : "no button named " + name);
}

// Checks the words from index from to the end and returns the first complaint. The caller's
// argument count limits how many there are: touch starts at 2, after its ID and action, and tilt
// at 0.
std::string check_position(const std::vector<std::string>& a, std::size_t from) {
    for (std::size_t i = from; i < a.size(); ++i) {
        if (std::string e = check_number(a[i]); !e.empty()) {
            return e;
        }
    }
    return {};
}

}  // namespace

void add_input_commands(ScriptCommandTable& table) {
    // Press and release happen within one command, with no frame run in between. A press that has
    // to last over frames takes hold and release.
    table.add({"press", 1, 1, "press NAME", nullptr, [](ScriptRunner& r, const auto& a) {
                   Button& b = pressable_button(r, a[0]);
                   b.press(kScriptPointer);
                   b.release(true);
               }});

    table.add({"hold", 1, 1, "hold NAME", nullptr, [](ScriptRunner& r, const auto& a) {
                   auto& held = r.held_buttons();
                   // The count test comes first because operator[] would otherwise add an empty
                   // entry for the name. An entry whose button is gone or no longer pressed
                   // doesn't block a new hold; it is overwritten below.
                   if (held.count(a[0]) != 0 && held[a[0]] && held[a[0]]->is_pressed()) {
                       throw ScriptFailure("the button " + a[0] + " is already held");
                   }
                   Button& b = pressable_button(r, a[0]);
                   // A refused press leaves held untouched, so only buttons that accepted the
                   // script's pointer are recorded for release.
                   if (!b.press(kScriptPointer)) {
                       throw ScriptFailure("the button " + a[0] + " is already held down");
                   }
                   // shared_from_this is cast back to Button so that the reference can be kept in
                   // the runner, where a later release command finds it by name.
                   held[a[0]] = Ref<Button>(std::static_pointer_cast<Button>(b.shared_from_this()));
               }});

    table.add({"release", 1, 1, "release NAME", nullptr, [](ScriptRunner& r, const auto& a) {
                   auto& held = r.held_buttons();
                   // Looks in the held list and not among the scene's objects, so a button that
                   // has become inactive since the hold can still be let go.
                   auto it = held.find(a[0]);
                   if (it == held.end()) {
                       throw ScriptFailure("the button " + a[0] + " is not held");
                   }
                   // Copied before the erase, which invalidates the iterator. With the entry
                   // already gone, the name can be held again whatever release does.
                   Ref<Button> button = it->second;
                   held.erase(it);
                   // If the button no longer exists there is nothing to let go, and the command
                   // succeeds.
                   if (button) {
                       button->release(true);  // the pointer comes up over the button
                   }
               }});

    table.add({"touch", 4, 4, "touch ID down|move|up X Y",
               [](const auto& a) {
                   // check_int has to run first: parse_int_text throws on a word that isn't a
                   // number, and the || skips it in that case. Refusing negative IDs also keeps
                   // touches clear of the script's button pointer, -2.
                   if (std::string e = check_int(a[0]); !e.empty() || parse_int_text(a[0]) < 0) {
                       return std::string("the touch ID is a whole number, 0 or more");
                   }
                   if (a[1] != "down" && a[1] != "move" && a[1] != "up") {
                       return "expected down, move or up, not \"" + a[1] + "\"";
                   }
                   return check_position(a, 2);
               },
               [](ScriptRunner& r, const auto& a) {
                   Input& in = input_of(r);
                   const int id = parse_int_text(a[0]);
                   const Vec2 at(static_cast<float>(*parse_number(a[2])),
                                 static_cast<float>(*parse_number(a[3])));
                   if (a[1] == "down") {
                       in.push_touch_down(id, at);
                   } else if (a[1] == "move") {
                       // After down and move, the last branch can only mean up, since the check
                       // accepts no other word.
                       in.push_touch_move(id, at);
                   } else {
                       in.push_touch_up(id, at);
                   }
               }});

    table.add({"key", 2, 2, "key NAME down|up",
               [](const auto& a) {
                   if (!ControlBindings::valid_key_name(a[0])) {
                       return "\"" + a[0] +
                              "\" is not a key name (lower case, such as \"w\", "
                              "\"left\", \"space\" or \"keypad 4\")";
                   }
                   // One command sends one change, so a full keystroke takes two: "key w down",
                   // then "key w up".
                   return a[1] == "down" || a[1] == "up"
                              ? std::string()
                              : "expected down or up, not \"" + a[1] + "\"";
               },
               [](ScriptRunner& r, const auto& a) { input_of(r).push_key(a[0], a[1] == "down"); }});

    table.add({"tilt", 3, 3, "tilt X Y Z", [](const auto& a) { return check_position(a, 0); },
               [](ScriptRunner& r, const auto& a) {
                   input_of(r).push_acceleration(Vec3(static_cast<float>(*parse_number(a[0])),
                                                      static_cast<float>(*parse_number(a[1])),
                                                      static_cast<float>(*parse_number(a[2]))));
               }});

    table.add({"back", 0, 0, "back", nullptr,
               [](ScriptRunner& r, const auto&) { input_of(r).push_back(); }});

    // Changes the flag that "expect mobile" reads back. Setting it needs an Input system, while
    // the expect command takes a missing one as false.
    table.add({"mobile", 1, 1, "mobile true|false", [](const auto& a) { return check_bool(a[0]); },
               [](ScriptRunner& r, const auto& a) { input_of(r).set_mobile(a[0] == "true"); }});
}

}  // namespace kb
