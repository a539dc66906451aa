/*
 * Turns a collider's description and its object's scale into a Bullet collision shape owned by the
 * collider's record. A call first empties the record, then fills it for the kind asked for. Scale
 * is applied to the sizes here, with small floors so that no primitive ends up with a zero size. A
 * mesh shape reads its vertices, indices and edge map through pointers into the record, so these
 * must stay in place while the shape is in use.
 */
#include "engine/physics/bullet/shape_builder.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/physics/bullet/convert.h"

namespace kb::physics_detail {

namespace {

// The backend rounds convex shapes by a margin kept inside their size; small shapes need a
// smaller one.
constexpr btScalar kMargin = 0.04f;

btScalar margin_for(btScalar smallest_half_extent) {
    // A half extent of 0.1 gives a margin of 0.02; from 0.2 upwards the cap of 0.04 holds. At
    // least four fifths of the half extent is left for the inner box.
    return std::min(kMargin, 0.2f * smallest_half_extent);
}

}  // namespace

bool build_shape(ColliderRecord& record, const ColliderShape& shape, const Vec3& scale) {
    // The shape goes first, as a mesh shape points into the edge map and arrays dropped after it.
    record.shape.reset();
    record.mesh_edges.reset();
    record.mesh_array.reset();
    record.mesh_vertices.clear();
    record.mesh_indices.clear();
    // A negative scale counts by its size alone, and a zero one becomes tiny instead of flattening
    // the shape.
    const Vec3 s = glm::max(glm::abs(scale), Vec3(1e-4f));
    switch (shape.kind) {
        case ColliderShape::Kind::Box: {
            const btVector3 half = to_bt(glm::max(shape.size * s * 0.5f, Vec3(0.0005f)));
            // setMargin keeps the box its size, moving the margin inside it.
            auto box = std::make_unique<btBoxShape>(half);
            const btScalar smallest = std::min({half.x(), half.y(), half.z()});
            box->setMargin(margin_for(smallest));
            record.shape = std::move(box);
            return true;
        }
        case ColliderShape::Kind::Sphere: {
            // A sphere cannot stretch, so the largest scale wins: radius 0.5 at scale (1, 2, 3)
            // becomes 1.5.
            const float k = std::max({s.x, s.y, s.z});
            record.shape = std::make_unique<btSphereShape>(std::max(shape.radius * k, 0.0005f));
            return true;
        }
        case ColliderShape::Kind::Capsule: {
            const int axis = std::clamp(shape.axis, 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(shape.radius * across, 0.0005f);
            // The height includes both round caps, while Bullet wants only the part between them:
            // height 2 with radius 0.5 leaves 1. A height below twice the radius leaves 0, a plain
            // ball.
            const float straight = std::max(shape.height * along - 2.0f * radius, 0.0f);
            if (axis == 0) {
                record.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
            } else if (axis == 2) {
                record.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
            } else {
                record.shape = std::make_unique<btCapsuleShape>(radius, straight);
            }
            return true;
        }
        case ColliderShape::Kind::Mesh: {
            if (shape.vertices == nullptr || shape.indices == nullptr || shape.indices->empty()) {
                return false;
            }
            record.mesh_vertices.reserve(shape.vertices->size() * 3);
            for (const Vec3& v : *shape.vertices) {
                record.mesh_vertices.push_back(v.x * s.x);
                record.mesh_vertices.push_back(v.y * s.y);
                record.mesh_vertices.push_back(v.z * s.z);
            }
            record.mesh_indices.assign(shape.indices->begin(), shape.indices->end());
            // The array keeps these pointers and copies nothing, so neither vector may be resized
            // afterwards. The division drops an incomplete last triangle: 7 indices make 2.
            record.mesh_array = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(record.mesh_indices.size() / 3), record.mesh_indices.data(),
                static_cast<int>(3 * sizeof(int)), static_cast<int>(shape.vertices->size()),
                record.mesh_vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            auto mesh =
                std::make_unique<btBvhTriangleMeshShape>(record.mesh_array.get(), true, true);
            // Bodies sliding over the mesh would catch on the edges between its triangles;
            // knowing which edges are inside the surface lets contacts there be smoothed.
            record.mesh_edges = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(mesh.get(), record.mesh_edges.get());
            record.shape = std::move(mesh);
            return true;
        }
    }
    return false;
}

}  // namespace kb::physics_detail
