#pragma once
// Keeps fast bodies from running through thin scenery. A car at 80 km/h covers 0.44 m in a
// step, more than a 0.2 m wall is thick, and the contact solver only sees overlaps at the
// end of a step. So before a body moves, each of its shapes is swept along the step's motion
// against fixed and kinematic objects; on a hit the body keeps only enough speed into the
// surface to reach it, and the ordinary contact stops it in the next step.
#include <btBulletDynamicsCommon.h>

namespace kb::physics_detail {

struct BodyRecord;

void limit_fast_motion(btCollisionWorld& world, BodyRecord& record, float dt);

}  // namespace kb::physics_detail
