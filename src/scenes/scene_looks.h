#pragma once
// What things in the gameplay scene look like: meshes and materials for the ground, the
// layout pieces, the finish bay and the cars. Colliders and behaviour are built elsewhere;
// these only add what is drawn.
#include "engine/core/math.h"
#include "scenes/level_file.h"

namespace kb {

class GameObject;

void add_ground_look(GameObject& ground, const Vec3& size);
void add_piece_look(GameObject& piece, const LevelPiece& spec);
void add_finish_look(GameObject& finish, const LevelZone& zone);
void add_car_look(GameObject& car, const Vec3& body_size, const Vec4& paint);

}  // namespace kb
