#include "scenes/scene_looks.h"

namespace kb {

// The drawn look of each thing joins once the renderer is in this build.
void add_ground_look(GameObject&, const Vec3&) {}
void add_piece_look(GameObject&, const LevelPiece&) {}
void add_finish_look(GameObject&, const LevelZone&) {}
void add_car_look(GameObject&, const Vec3&, const Vec4&) {}

}  // namespace kb
