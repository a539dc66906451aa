#pragma once
// Helpers the level triggers share: finding the first live component of a kind as a
// reference, and holding the player's car still ("freeze") or letting it go ("release").
#include "engine/core/engine.h"
#include "engine/core/ref.h"

namespace kb {

class Vehicle;

template <class T>
Ref<T> find_first_ref(const Engine& engine) {
    T* found = engine.find_first<T>();
    return found != nullptr ? ref_to(*found) : Ref<T>();
}

// Freeze makes the car's rigid body kinematic, so it stays exactly where it is.
void freeze_vehicle(const Ref<Vehicle>& vehicle, bool frozen);

}  // namespace kb
