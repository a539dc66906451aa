// Script commands that reach into the game: call an operation, set a stored key or a field.
#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {

namespace {

// Looks the field up again when the command runs, because the pointer the parse-time check
// obtained was local to it. Writability is not asked for here, as "set field" has already refused
// a read-only field. A word that does not resolve throws ScriptFailure, so the null pointer is
// never dereferenced.
const Field& field_of(const std::string& word) {
    const Field* field = nullptr;
    if (std::string e = check_field(word, false, &field); !e.empty()) {
        throw ScriptFailure(e);
    }
    return *field;
}

}  // namespace

void add_object_commands(ScriptCommandTable& table) {
    table.add({"call", 1, 2, "call Component.operation [ARG]",
               [](const auto& a) {
                   const Operation* op = nullptr;
                   // The operation may be used below only after this early return, since it starts
                   // out null and a failed check may leave it so.
                   if (std::string e = check_operation(a[0], &op); !e.empty()) {
                       return e;
                   }
                   // The table accepts one or two words for any operation, so the exact count is
                   // settled here: "call ScriptProbe.Play 3" is refused for its extra word and
                   // "call ScriptProbe.SendEvent" for lacking one.
                   if (op->arg == ArgKind::None && a.size() == 2) {
                       return a[0] + " takes no argument";
                   }
                   if (op->arg != ArgKind::None && a.size() == 1) {
                       return a[0] + " needs an argument";
                   }
                   if (a.size() == 2) {
                       try {
                           // The parsed value is dropped: only an exception matters here, and the
                           // run step parses the same text again.
                           parse_op_arg(op->arg, a[1]);
                       } catch (const std::exception& e) {
                           return std::string("bad argument for ") + a[0] + ": " + e.what();
                       }
                   }
                   return std::string();
               },
               [](ScriptRunner& r, const auto& a) {
                   // Dereferencing without a test relies on the check above having accepted the
                   // word as Class.member.
                   const auto parts = *split_member(a[0]);
                   Component& c = first_active_component(r.engine(), parts.first);
                   const Operation* op = c.class_info().find_operation(parts.second);
                   c.call(parts.second, a.size() == 2 ? parse_op_arg(op->arg, a[1]) : OpArg{});
               }});

    table.add({"set store", 2, 2, "set store KEY VALUE",
               [](const auto& a) {
                   // No part of the game reads a key with no name.
                   return a[0].empty() ? std::string("the key must not be empty") : check_int(a[1]);
               },
               [](ScriptRunner& r, const auto& a) {
                   // Whether the engine has a store depends on the run, so this is tested when the
                   // command runs and not while the script is parsed.
                   if (!r.engine().has_store()) {
                       throw ScriptFailure("no saved-progress store in this run");
                   }
                   r.engine().store().write(a[0], parse_int_text(a[1]));
               }});

    table.add({"set field", 2, 2, "set field Component.field VALUE",
               [](const auto& a) {
                   const Field* field = nullptr;
                   if (std::string e = check_field(a[0], true, &field); !e.empty()) {
                       return e;
                   }
                   // A value of the wrong type is found before anything runs.
                   if (field->check) {
                       try {
                           field->check(a[1]);
                       } catch (const std::exception& e) {
                           return "bad value for " + a[0] + ": " + e.what();
                       }
                   }
                   return std::string();
               },
               [](ScriptRunner& r, const auto& a) {
                   const Field& field = field_of(a[0]);
                   Component* target = nullptr;
                   // A class-wide field belongs to no single object, so its target stays null and
                   // no active component is needed. Any other field is written on the first active
                   // component of the class, and the step fails when there is none.
                   if (!field.class_wide) {
                       target = &first_active_component(r.engine(), split_member(a[0])->first);
                   }
                   field.write(target, a[1]);
               }});
}

}  // namespace kb
