#pragma once
// The scenery of the five places a level can be set in, built round a lot: a car park with
// its shop, a city street, a covered garage, a harbour yard and the city at night. Scenery is
// only drawn: it has no colliders, so nothing in it can touch the car, and it stands outside
// the lot's walls (the garage's ceiling and its strip lights over the lot face down only, so
// a camera above them never sees them). Tall pieces give way to the view of the car and the
// bay (SceneryCutaway).
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/sun_light.h"
#include "levels/level_file.h"

namespace kb {

class Engine;
class GameObject;

// The ceiling's height in the garage, and the name of its drawn parts ("Ceiling...").
inline constexpr float kGarageCeilingHeight = 3.3f;

// Builds `place`'s scenery round `lot` as a child "Scenery" of `parent`, with its light (a
// PlaceLight) on it. `layout`, when given, adds the place's touch to the layout's own pieces
// (light pools under its lamps at night) without changing them; `cars` get headlights that
// the night switches on.
GameObject& build_place_scenery(Engine& engine, GameObject& parent, Place place,
                                const LevelZone& lot, const LevelLayout* layout,
                                const std::vector<Ref<GameObject>>& cars);

// The light a place is played in.
SunSettings place_sun(Place place);

}  // namespace kb
