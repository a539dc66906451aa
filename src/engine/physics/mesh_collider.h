#pragma once
// A static triangle mesh collider for ground and fixed scenery (kerbs, ramps, the lot).
// It is never part of a moving rigid body: under one it is left out of the world with an
// error. Vertices are in the object's local space (m); indices list three per triangle.
#include <vector>

#include "engine/physics/collider.h"

namespace kb {

class MeshCollider : public Collider {
    KB_COMPONENT(MeshCollider)
  public:
    // Replaces the mesh. Throws std::invalid_argument when the index count is not a
    // multiple of three or an index is out of range.
    void set_mesh(std::vector<Vec3> vertices, std::vector<unsigned> indices);
    // A height grid of columns x rows points, `cell` metres apart, centred on the origin;
    // heights are listed row by row (row = z, column = x), one per point.
    void set_height_grid(int columns, int rows, float cell, const std::vector<float>& heights);

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<unsigned>& indices() const { return indices_; }

    ColliderShape shape() const override;

  private:
    std::vector<Vec3> vertices_;
    std::vector<unsigned> indices_;
};

}  // namespace kb
