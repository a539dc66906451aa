/*
 * Keeps a triangle mesh as vertex and index lists and describes it to physics as a shape. A height
 * grid is first turned into triangles and then goes through set_mesh, so both ways in meet the
 * same index checks and the same change notice.
 */
#include "engine/physics/mesh_collider.h"

#include <stdexcept>
#include <string>

namespace kb {

void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<unsigned> indices) {
    if (indices.size() % 3 != 0) {
        throw std::invalid_argument("a mesh collider needs three indices per triangle, got " +
                                    std::to_string(indices.size()));
    }
    // The checks come before the first assignment, so a throw leaves the old mesh in place. With 4
    // vertices the highest index accepted is 3.
    for (unsigned i : indices) {
        if (i >= vertices.size()) {
            throw std::invalid_argument("mesh collider index " + std::to_string(i) +
                                        " is past its " + std::to_string(vertices.size()) +
                                        " vertices");
        }
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shape_changed();
}

void MeshCollider::set_height_grid(int columns, int rows, float cell,
                                   const std::vector<float>& heights) {
    // Written as !(cell > 0) so that a NaN cell size is refused too.
    if (columns < 2 || rows < 2 || !(cell > 0.0f)) {
        throw std::invalid_argument("a height grid needs at least 2 x 2 points and a cell size");
    }
    if (heights.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
        throw std::invalid_argument("a height grid of " + std::to_string(columns) + " x " +
                                    std::to_string(rows) + " points needs as many heights, got " +
                                    std::to_string(heights.size()));
    }
    std::vector<Vec3> vertices;
    vertices.reserve(heights.size());
    // Half the grid's width left of the origin: 3 columns 2 m apart give x0 = -2 and points at -2,
    // 0 and 2.
    const float x0 = -0.5f * cell * static_cast<float>(columns - 1);
    const float z0 = -0.5f * cell * static_cast<float>(rows - 1);
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            vertices.emplace_back(x0 + cell * static_cast<float>(col),
                                  heights[static_cast<std::size_t>(r * columns + col)],
                                  z0 + cell * static_cast<float>(r));
        }
    }
    std::vector<unsigned> indices;
    indices.reserve(static_cast<std::size_t>((columns - 1) * (rows - 1) * 6));
    for (int r = 0; r + 1 < rows; ++r) {
        for (int col = 0; col + 1 < columns; ++col) {
            // Corners of one cell: a and b on row r, d and e on the next. With 3 columns, r = 0
            // and col = 1 give 1, 2, 4 and 5.
            const auto a = static_cast<unsigned>(r * columns + col);
            const auto b = a + 1;
            const auto d = a + static_cast<unsigned>(columns);
            const auto e = d + 1;
            // Wound so that the face normals point up (+y).
            indices.insert(indices.end(), {a, d, b, b, d, e});
        }
    }
    set_mesh(std::move(vertices), std::move(indices));
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // The shape borrows this collider's own lists, so it must not outlive the collider, and a
    // later set_mesh changes what it points at.
    s.vertices = &vertices_;
    s.indices = &indices_;
    return s;
}

KB_REGISTER_COMPONENT(MeshCollider) {}

}  // namespace kb
