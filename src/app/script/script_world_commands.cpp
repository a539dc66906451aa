// Script commands about the 3D world: where things are.
#include <cmath>

#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/field_text.h"

namespace kb {

namespace {

std::string check_numbers(const std::vector<std::string>& args, std::size_t from) {
    for (std::size_t i = from; i < args.size(); ++i) {
        if (std::string e = check_number(args[i]); !e.empty()) {
            return e;
        }
    }
    return {};
}

GameObject& object_called(ScriptRunner& r, const std::string& name) {
    GameObject* o = find_named(r.engine(), name);
    if (o == nullptr) {
        throw ScriptFailure("there is no object named " + name);
    }
    return *o;
}

}  // namespace

void add_world_commands(ScriptCommandTable& table) {
    table.add({"expect near", 5, 5, "expect near NAME X Y Z TOLERANCE",
               [](const auto& a) { return check_numbers(a, 1); },
               [](ScriptRunner& r, const auto& a) {
                   const Vec3 want(*parse_number(a[1]), *parse_number(a[2]), *parse_number(a[3]));
                   const double tolerance = *parse_number(a[4]);
                   const Vec3 at = object_called(r, a[0]).transform().position();
                   const double distance = glm::length(at - want);
                   if (!(distance <= tolerance)) {
                       throw ScriptFailure(a[0] + " is at " + field_to_text(at) + ", " +
                                           format_float(distance) + " m away");
                   }
               }});
}

}  // namespace kb
