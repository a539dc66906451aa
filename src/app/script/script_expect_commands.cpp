// Script checks. Each fails with what it found; a check that cannot be evaluated (no such
// object, no store, nothing recorded) fails too.
#include <algorithm>
#include <cmath>

#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/analytics/analytics.h"
#include "engine/android/android_bridge.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/save_check.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace kb {

namespace {

// Fetches an engine system for a check that can't be judged without it. The engine hands back null
// for a system this run doesn't have, and the null becomes a ScriptFailure here, so callers can
// use the reference without a test. The text in what is put into the message, as in "no audio in
// this run".
template <class T>
T& system_of(ScriptRunner& r, const char* what) {
    T* s = r.engine().system<T>();
    if (s == nullptr) {
        throw ScriptFailure(std::string("no ") + what + " in this run");
    }
    return *s;
}

// Asks has_store first, because store() returns a reference and so has no way to say that there is
// none.
Store& store_of(ScriptRunner& r) {
    if (!r.engine().has_store()) {
        throw ScriptFailure("no saved-progress store in this run");
    }
    return r.engine().store();
}

// The object of that name that has a T, preferring active ones.
template <class T>
T& component_named(ScriptRunner& r, const std::string& name, const char* what) {
    // An active match returns at once. The first inactive one is only remembered, and is used when
    // the whole list holds no active match. With an inactive A, an active B and an inactive C of
    // the same name, B is returned; without B it is A.
    T* inactive = nullptr;
    for (const auto& o : r.engine().objects()) {
        if (o->is_destroyed() || o->name() != name) {
            continue;
        }
        if (T* t = o->get_component<T>()) {
            if (o->active_in_hierarchy()) {
                return *t;
            }
            inactive = inactive != nullptr ? inactive : t;
        }
    }
    if (inactive != nullptr) {
        return *inactive;
    }
    object_named(r, name);  // throws when there is no such object at all
    throw ScriptFailure("the object " + name + " has no " + what);
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Equality is judged within a tolerance that grows with the wanted value b but never drops below
// 1e-5. Against 100 it is 0.001, so 100.0005 counts as == 100 and also passes <= 100. The strict <
// and > use no tolerance: 100.0005 > 100 holds as well, so == and > can both be true for one pair.
bool compare(double a, const std::string& op, double b) {
    const double tolerance = 1e-5 * std::max(1.0, std::fabs(b));
    if (op == "==") {
        return std::fabs(a - b) <= tolerance;
    }
    if (op == "!=") {
        return std::fabs(a - b) > tolerance;
    }
    if (op == "<") {
        return a < b;
    }
    if (op == "<=") {
        return a <= b + tolerance;
    }
    if (op == ">") {
        return a > b;
    }
    // Whatever matched none of the tests above ends here, an unknown operator included, so op must
    // have passed is_compare_op first.
    return a >= b - tolerance;  // ">="
}

// Must list exactly the operators that compare handles. One added here alone would be evaluated as
// >=.
bool is_compare_op(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

}  // namespace

// An entry gives the command's words, the fewest and most arguments, the usage text, a check of
// the arguments (null where there is none) and the function that runs it. A check returns an empty
// string for good arguments and the complaint otherwise. The run functions parse numbers and look
// up fields without testing the result again, so they depend on the check having accepted the same
// arguments. They report a failed expectation by throwing ScriptFailure and a met one by
// returning.
void add_expect_commands(ScriptCommandTable& table) {
    table.add({"expect store", 2, 2, "expect store KEY VALUE",
               [](const auto& a) { return check_int(a[1]); },
               [](ScriptRunner& r, const auto& a) {
                   Store& store = store_of(r);
                   const int want = parse_int_text(a[1]);
                   // A missing key is a failure of its own, told apart before read, so that it
                   // isn't compared with whatever read gives for a key that isn't there.
                   if (!store.exists(a[0])) {
                       throw ScriptFailure("the store has no key " + quoted(a[0]) +
                                           " (expect absent checks that)");
                   }
                   if (const int got = store.read(a[0]); got != want) {
                       throw ScriptFailure("the store holds " + std::to_string(got));
                   }
               }});

    // Reads the progress file itself, read-only, once the writer has handed it every change: a
    // value the game holds in memory but could not save fails here.
    table.add(
        {"expect saved", 2, 2, "expect saved KEY VALUE",
         [](const auto& a) { return check_int(a[1]); },
         [](ScriptRunner& r, const auto& a) {
             Store& store = store_of(r);
             // An empty path means there is no file to read back, so the check fails before it
             // waits for a flush.
             if (store.file().empty()) {
                 throw ScriptFailure("the progress of this run is kept in memory only");
             }
             constexpr int kFlushWaitMs = 2000;
             // The flush has to come before the read: until it succeeds the file may lack the
             // newest changes, and the check would judge an old value. If it doesn't succeed with
             // the 2000 ms limit, the script fails with the store's own account of the problem.
             if (!store.flush(kFlushWaitMs)) {
                 throw ScriptFailure("changes still wait to be saved (" + store.problem() + ")");
             }
             std::unordered_map<std::string, int> saved;
             // An error while reading becomes a ScriptFailure that carries its text, so a damaged
             // or missing file is reported like any other failed check.
             try {
                 saved = store_detail::check_save(store.file(), store.file(), {});
             } catch (const std::exception& e) {
                 throw ScriptFailure(std::string("the progress file cannot be read: ") + e.what());
             }
             const int want = parse_int_text(a[1]);
             // Uses find because operator[] would add the missing key with 0, and "expect saved
             // KEY 0" would then pass for a key that was not saved.
             const auto it = saved.find(a[0]);
             if (it == saved.end()) {
                 throw ScriptFailure("the progress file has no key " + quoted(a[0]));
             }
             if (it->second != want) {
                 throw ScriptFailure("the progress file holds " + std::to_string(it->second));
             }
         }});

    table.add(
        {"expect absent", 1, 1, "expect absent KEY", nullptr, [](ScriptRunner& r, const auto& a) {
             Store& store = store_of(r);
             if (store.exists(a[0])) {
                 throw ScriptFailure("the store holds " + std::to_string(store.read(a[0])));
             }
         }});

    // Compares the state in the hierarchy, so an object that is switched on under a switched-off
    // parent counts as not active. A name that matches no object fails in object_named and doesn't
    // pass as false.
    table.add({"expect active", 2, 2, "expect active NAME true|false",
               [](const auto& a) { return check_bool(a[1]); },
               [](ScriptRunner& r, const auto& a) {
                   const bool active = object_named(r, a[0]).active_in_hierarchy();
                   if (active != (a[1] == "true")) {
                       throw ScriptFailure(a[0] + (active ? " is active" : " is not active"));
                   }
               }});

    // The comparison is exact, with case, spaces and line breaks included. On a mismatch the
    // message quotes the text shown, which makes stray spaces at its ends visible.
    table.add({"expect text", 2, 2, "expect text NAME \"TEXT\"", nullptr,
               [](ScriptRunner& r, const auto& a) {
                   const Text& label = component_named<Text>(r, a[0], "text label");
                   if (label.text() != a[1]) {
                       throw ScriptFailure("the label shows " + quoted(label.text()));
                   }
               }});

    table.add({"expect interactable", 2, 2, "expect interactable NAME true|false",
               [](const auto& a) { return check_bool(a[1]); },
               [](ScriptRunner& r, const auto& a) {
                   bool on = false;
                   GameObject& o = object_named(r, a[0]);
                   // The object that object_named picks is tried first, as a Button and then as a
                   // Slider. If it has neither, component_named looks through the other objects of
                   // that name, but only for a Button. That call also supplies the failure when
                   // none has one, so on is set whenever the code goes past this block.
                   if (const Button* b = o.get_component<Button>()) {
                       on = b->interactable();
                   } else if (const Slider* s = o.get_component<Slider>()) {
                       on = s->interactable;
                   } else {
                       on = component_named<Button>(r, a[0], "button or slider").interactable();
                   }
                   if (on != (a[1] == "true")) {
                       throw ScriptFailure(a[0] +
                                           (on ? " is interactable" : " is not interactable"));
                   }
               }});

    table.add({"expect focus", 1, 1, "expect focus NAME|none", nullptr,
               [](ScriptRunner& r, const auto& a) {
                   const UiSystem& ui = system_of<UiSystem>(r, "user interface");
                   const GameObject* focused = ui.focused();
                   // No focus is turned into the word none, so a single comparison serves both
                   // forms of the command.
                   const std::string name = focused != nullptr ? focused->name() : "none";
                   if (name != a[0]) {
                       throw ScriptFailure("the focus is on " + name);
                   }
               }});

    table.add({"expect field", 2, 3,
               "expect field Component.field VALUE | expect field Component.field OP NUMBER",
               [](const auto& a) {
                   if (std::string e = check_field(a[0], false); !e.empty()) {
                       return e;
                   }
                   // Two arguments ask for equality with any value; three put an operator in the
                   // middle, and the last must then be a number.
                   if (a.size() == 3) {
                       if (!is_compare_op(a[1])) {
                           return "expected one of == != < <= > >=, not \"" + a[1] + "\"";
                       }
                       return check_number(a[2]);
                   }
                   return std::string();
               },
               [](ScriptRunner& r, const auto& a) {
                   // The results of split_member, find and find_field are dereferenced untested.
                   // That holds because check_field went through the same three steps for this
                   // word.
                   const auto parts = *split_member(a[0]);
                   const ClassInfo* info = ClassRegistry::get().find(parts.first);
                   const Field* field = info->find_field(parts.second);
                   const Component* target = nullptr;
                   // A class-wide field is read with a null target and needs no object in the
                   // scene. Any other field is read from the first active component of the class,
                   // and the check fails when there is none.
                   if (!field->class_wide) {
                       target = &first_active_component(r.engine(), parts.first);
                   }
                   const std::string value = field->read(target);
                   // The form without an operator goes through values_equal, so it works for text
                   // and treats 1 and 1.0 as equal. The operator form needs a numeric value.
                   if (a.size() == 2) {
                       if (!values_equal(value, a[1])) {
                           throw ScriptFailure(a[0] + " is " + quoted(value));
                       }
                       return;
                   }
                   // The field's current text is known only now, so this can't be caught by the
                   // argument check: a text field compared with < fails here.
                   const auto number = parse_number(value);
                   if (!number) {
                       throw ScriptFailure(a[0] + " is not a number: " + quoted(value));
                   }
                   if (!compare(*number, a[1], *parse_number(a[2]))) {
                       throw ScriptFailure(a[0] + " is " + value);
                   }
               }});

    table.add({"expect scene", 1, 1, "expect scene NAME_OR_INDEX", nullptr,
               [](ScriptRunner& r, const auto& a) {
                   const SceneManager& scenes = r.engine().scenes();
                   // A word made of digits alone is taken as a build index, and a scene whose name
                   // is all digits can't be checked by name. The index is compared as text, so "3"
                   // matches index 3 but "03" does not.
                   const bool index = a[0].find_first_not_of("0123456789") == std::string::npos;
                   const bool ok = index ? std::to_string(scenes.current_index()) == a[0]
                                         : scenes.current_name() == a[0];
                   if (!ok) {
                       throw ScriptFailure("the open scene is " + quoted(scenes.current_name()) +
                                           " (build index " +
                                           std::to_string(scenes.current_index()) + ")");
                   }
               }});

    table.add({"expect timescale", 1, 1, "expect timescale VALUE",
               [](const auto& a) { return check_number(a[0]); },
               [](ScriptRunner& r, const auto& a) {
                   const float scale = r.engine().time().time_scale();
                   // The scale is a float and the wanted value a double, so plain equality would
                   // often fail: 0.1 as a float widens to about 0.1000000015. The tolerance in
                   // compare absorbs that.
                   if (!compare(scale, "==", *parse_number(a[0]))) {
                       throw ScriptFailure("the time scale is " + format_float(scale));
                   }
               }});

    table.add({"expect mobile", 1, 1, "expect mobile true|false",
               [](const auto& a) { return check_bool(a[0]); },
               [](ScriptRunner& r, const auto& a) {
                   // Without an Input system the platform counts as not mobile, so "expect mobile
                   // false" passes in such a run. This is why system_of, which would throw, isn't
                   // used.
                   const Input* input = r.engine().system<Input>();
                   const bool mobile = input != nullptr && input->is_mobile();
                   if (mobile != (a[0] == "true")) {
                       throw ScriptFailure(mobile ? "the platform counts as mobile"
                                                  : "the platform does not count as mobile");
                   }
               }});

    table.add(
        {"expect log", 1, 1, "expect log \"TEXT\"", nullptr, [](ScriptRunner&, const auto& a) {
             if (!Log::get().contains(a[0])) {
                 throw ScriptFailure("no log line so far contains " + quoted(a[0]));
             }
         }});

    table.add(
        {"expect played", 1, 1, "expect played CLIP", nullptr, [](ScriptRunner& r, const auto& a) {
             const AudioSystem& audio = system_of<AudioSystem>(r, "audio");
             if (!audio.played(a[0])) {
                 // The list of played clips is built only on failure, in the order of the record.
                 // A clip recorded twice is listed twice.
                 std::string heard;
                 for (const PlayRecord& p : audio.record()) {
                     heard += (heard.empty() ? "" : ", ") + p.clip;
                 }
                 throw ScriptFailure("the clip " + a[0] + " has not played (played: " +
                                     (heard.empty() ? "nothing" : heard) + ")");
             }
         }});

    table.add({"expect opened", 1, 1, "expect opened \"URL\"", nullptr,
               [](ScriptRunner& r, const auto& a) {
                   const AppServices& app = system_of<AppServices>(r, "application services");
                   // The message gives only the number of opened pages, enough to tell a wrong
                   // address from no page at all.
                   if (!app.was_opened(a[0])) {
                       throw ScriptFailure(quoted(a[0]) + " was not opened (" +
                                           std::to_string(app.opened_urls().size()) +
                                           " pages opened)");
                   }
               }});

    table.add({"expect event", 3, 3, "expect event NAME PARAM VALUE",
               [](const auto& a) { return check_int(a[2]); },
               [](ScriptRunner& r, const auto& a) {
                   const Analytics& analytics = system_of<Analytics>(r, "analytics");
                   const int want = parse_int_text(a[2]);
                   std::string seen;
                   // One event with the right name, parameter and value is enough, and its place
                   // in the list doesn't matter. The near misses are collected for the message:
                   // with two win events at level 1 and 2, "expect event win level 3" reports "the
                   // events win had level=1, level=2".
                   for (const AnalyticsEvent& e : analytics.events()) {
                       if (e.name != a[0]) {
                           continue;
                       }
                       auto it = e.params.find(a[1]);
                       if (it != e.params.end() && it->second == want) {
                           return;
                       }
                       seen += (seen.empty() ? "" : ", ") +
                               (it != e.params.end() ? a[1] + "=" + std::to_string(it->second)
                                                     : "no " + a[1]);
                   }
                   // Each event of that name that didn't match has added some text to seen, so an
                   // empty seen means that no such event was sent.
                   throw ScriptFailure(seen.empty() ? "no event " + a[0] + " was sent"
                                                    : "the events " + a[0] + " had " + seen);
               }});

    table.add({"expect shared", 1, 1, "expect shared \"TEXT\"", nullptr,
               [](ScriptRunner& r, const auto& a) {
                   const AndroidBridge& bridge = system_of<AndroidBridge>(r, "share bridge");
                   const auto& texts = bridge.shared_texts();
                   // The whole shared text has to match; part of it is not enough.
                   if (std::find(texts.begin(), texts.end(), a[0]) == texts.end()) {
                       throw ScriptFailure(quoted(a[0]) + " was not shared (" +
                                           std::to_string(texts.size()) + " shares)");
                   }
               }});
}

}  // namespace kb
