#pragma once
// What things in the gameplay scene look like: meshes and materials for the ground, the
// layout pieces, the finish bay and the cars. Colliders and behaviour are built elsewhere;
// these only add what is drawn, as child objects.
#include "engine/core/math_types.h"
#include "levels/level_file.h"

namespace kb {

class GameObject;

// The finish bay's green outline and the hold's fill, shown while the car is inside the
// lines: a parking aid the player can switch off (on at launch).
struct BayOutlineAid {
    static bool enabled;
};

void add_ground_look(GameObject& ground, const Vec2& lot_size);
void add_piece_look(GameObject& piece, const LevelPiece& layout_piece);
void add_finish_look(GameObject& finish, const LevelZone& zone);
// The "Parked!" banner's switch and chime on a level's finish camera; the banner itself is
// the driving screen's, set on the component once the screen is built.
void add_parked_banner(GameObject& finish_camera);
// Tyres on the wheel meshes and lamps in the light objects that the car's controls made.
void add_car_fittings_look(GameObject& car);

}  // namespace kb
