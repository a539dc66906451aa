// Script commands about the 3D world: where things are.
#include <cmath>

#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/field_text.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "engine/physics/wheel_collider.h"

namespace kb {

namespace {

// The words before `from` are names and are skipped: in "push crate 1 0 0" the test starts at
// index 1. The first bad number's message is returned, and an empty string means all are fine.
std::string check_numbers(const std::vector<std::string>& args, std::size_t from) {
    for (std::size_t i = from; i < args.size(); ++i) {
        if (std::string e = check_number(args[i]); !e.empty()) {
            return e;
        }
    }
    return {};
}

// Fails the step in two distinct ways: object_named throws when no object has the name, and this
// throws when the object lacks the component. The object may be inactive, since the lookup falls
// back to inactive ones.
template <class T>
T& component_on(ScriptRunner& r, const std::string& name, const char* what) {
    T* c = object_named(r, name).get_component<T>();
    if (c == nullptr) {
        throw ScriptFailure(name + " has no " + what);
    }
    return *c;
}

}  // namespace

void add_world_commands(ScriptCommandTable& table) {
    table.add({"expect near", 5, 5, "expect near NAME X Y Z TOLERANCE",
               [](const auto& a) { return check_numbers(a, 1); },
               [](ScriptRunner& r, const auto& a) {
                   // The numbers can be dereferenced untested because check_numbers has already
                   // accepted each of these words.
                   const Vec3 want(*parse_number(a[1]), *parse_number(a[2]), *parse_number(a[3]));
                   const double tolerance = *parse_number(a[4]);
                   const Vec3 at = object_named(r, a[0]).transform().position();
                   const double distance = glm::length(at - want);
                   // Written as a negated comparison so that a distance that is not a number fails
                   // too. An object 3 m off along X and 4 m along Y is 5 m away: a tolerance of 5
                   // passes and 4.9 fails.
                   if (!(distance <= tolerance)) {
                       throw ScriptFailure(a[0] + " is at " + field_to_text(at) + ", " +
                                           format_float(distance) + " m away");
                   }
               }});

    // Sets what every wheel of a car does from now on, as a driver's feet and hands would;
    // the car's own controls stop driving it.
    table.add({"drive", 2, 4, "drive NAME MOTOR_TORQUE [BRAKE_TORQUE [STEER_DEGREES]]",
               [](const auto& a) { return check_numbers(a, 1); },
               [](ScriptRunner& r, const auto& a) {
                   Vehicle& car = component_on<Vehicle>(r, a[0], "vehicle");
                   // The script takes the wheels over from the car's own controls.
                   if (Component* controls = car.game_object().find_component("CarController")) {
                       controls->set_enabled(false);
                   }
                   const float motor = static_cast<float>(*parse_number(a[1]));
                   // Left-out words count as zero and not as "unchanged": "drive car 200" after
                   // "drive car 0 500 10" also lets go of the brake and straightens the wheels.
                   const float brake =
                       a.size() > 2 ? static_cast<float>(*parse_number(a[2])) : 0.0f;
                   const float steer =
                       a.size() > 3 ? static_cast<float>(*parse_number(a[3])) : 0.0f;
                   // Every wheel gets the same three values, so the steering angle is not limited
                   // to a front pair.
                   for (WheelCollider* wheel : car.wheels()) {
                       wheel->motor_torque = motor;
                       wheel->brake_torque = brake;
                       wheel->steer_angle = steer;
                   }
               }});

    table.add({"push", 4, 4, "push NAME VX VY VZ",
               [](const auto& a) { return check_numbers(a, 1); },
               [](ScriptRunner& r, const auto& a) {
                   RigidBody& body = component_on<RigidBody>(r, a[0], "rigid body");
                   // The three words are passed as the body's new velocity, not as a force or as
                   // an amount added to the present one.
                   body.set_velocity({static_cast<float>(*parse_number(a[1])),
                                      static_cast<float>(*parse_number(a[2])),
                                      static_cast<float>(*parse_number(a[3]))});
               }});
}

}  // namespace kb
