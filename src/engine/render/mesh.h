#pragma once
// Triangle meshes held on the CPU: positions, normals and texture coordinates, with the
// shapes the game's scenery is built from. Meshes are shared and immutable once made; the
// renderer uploads each one the first time it is drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math_types.h"

namespace kb {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class Mesh {
  public:
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

    // Shared unit shapes, centred on the origin.
    // A 1 x 1 x 1 box; every face has its own normal and a 0..1 texture square.
    static std::shared_ptr<const Mesh> box();
    // A cylinder of diameter 1 and height 1 along y, flat-shaded caps.
    static std::shared_ptr<const Mesh> cylinder();
    // A cone of base diameter 1 and height 1 along y, base at y = -0.5.
    static std::shared_ptr<const Mesh> cone();
    // A 1 x 1 square in the x-z plane facing +y.
    static std::shared_ptr<const Mesh> plane();

    // Shape builders for other resolutions.
    static Mesh make_box();
    // A frustum along y of height 1 with the given bottom and top radii (a cylinder when
    // equal, a cone when the top radius is 0) and `segments` sides.
    static Mesh make_frustum(float bottom_radius, float top_radius, int segments, bool smooth);
    static Mesh make_plane();

    // Axis-aligned bounds of the vertices.
    Vec3 bounds_min() const;
    Vec3 bounds_max() const;
};

}  // namespace kb
