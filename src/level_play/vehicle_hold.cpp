/*
 * Switches a vehicle's rigid body between kinematic and simulated; an empty reference is ignored.
 */
#include "level_play/vehicle_hold.h"

#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"

namespace kb {

void freeze_vehicle(const Ref<Vehicle>& vehicle, bool frozen) {
    if (vehicle) {
        vehicle->rigid_body().set_kinematic(frozen);
    }
}

}  // namespace kb
