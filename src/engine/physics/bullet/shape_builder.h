#pragma once
// Makes the backend shape of a collider, with its object's scale baked in.
#include "engine/physics/bullet/records.h"
#include "engine/physics/collider.h"

namespace kb::physics_detail {

// Fills record.shape (and, for a mesh, the triangle arrays it points into). Returns false,
// with no shape, for a mesh without triangles.
bool build_shape(ColliderRecord& record, const ColliderShape& shape, const Vec3& scale);

}  // namespace kb::physics_detail
