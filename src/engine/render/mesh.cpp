/*
 * Builds triangle meshes on the CPU from two pieces: flat quads, and rings of points around the y
 * axis. The make_ functions return a fresh Mesh by value, while box, cylinder, cone and plane each
 * keep one immutable copy and hand out the same pointer. Corners are repeated wherever faces need
 * their own normal or texture coordinates. The bounds are computed from the vertices on each call.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kb {

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a quad a-b-c-d (counter-clockwise seen from outside) with one normal.
void add_quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    // Taken before the pushes, so the indices point at this quad's own four vertices whatever the
    // mesh already holds.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, normal, {0, 0}});
    m.vertices.push_back({b, normal, {1, 0}});
    m.vertices.push_back({c, normal, {1, 1}});
    m.vertices.push_back({d, normal, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

Mesh Mesh::make_box() {
    Mesh m;
    const float h = 0.5f;
    // +x, -x, +y, -y, +z, -z
    add_quad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    add_quad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    add_quad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    add_quad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    add_quad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    add_quad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    return m;
}

Mesh Mesh::make_frustum(float bottom_radius, float top_radius, int segments, bool smooth) {
    Mesh m;
    // Fewer than three sides enclose no volume. This must come before the lambdas are used, as
    // they divide by segments.
    segments = std::max(segments, 3);
    const float y0 = -0.5f;
    const float y1 = 0.5f;
    // The side's normal leans up as the top narrows.
    const float slope = bottom_radius - top_radius;
    auto ring = [&](int i, float r, float y) {
        // Angle 0 lies on +z and grows towards +x, which makes the side quads below
        // counter-clockwise from outside.
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        return Vec3(std::sin(a) * r, y, std::cos(a) * r);
    };
    auto side_normal = [&](float angle) {
        return glm::normalize(Vec3(std::sin(angle), slope, std::cos(angle)));
    };
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        // Smooth sides take the normal at each edge's angle, so neighbours agree along their
        // shared edge; flat ones use the middle angle for all four corners.
        const Vec3 n0 = smooth ? side_normal(a0) : side_normal(0.5f * (a0 + a1));
        const Vec3 n1 = smooth ? side_normal(a1) : n0;
        const float u0 = static_cast<float>(i) / static_cast<float>(segments);
        // Reaches 1 on the last side instead of wrapping to 0, which is why the seam needs
        // vertices of its own.
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({ring(i, bottom_radius, y0), n0, {u0, 0}});
        m.vertices.push_back({ring(i + 1, bottom_radius, y0), n1, {u1, 0}});
        m.vertices.push_back({ring(i + 1, top_radius, y1), n1, {u1, 1}});
        m.vertices.push_back({ring(i, top_radius, y1), n0, {u0, 1}});
        // With a top radius of 0 the last two corners coincide, so the second triangle has no area
        // and the first forms the whole side.
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    auto cap = [&](float r, float y, Vec3 normal) {
        // A cone's tip needs no cap, and the texture coordinates below divide by r.
        if (r <= 0.0f) {
            return;
        }
        const auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, y, 0}, normal, {0.5f, 0.5f}});
        for (int i = 0; i < segments; ++i) {
            const Vec3 p = ring(i, r, y);
            m.vertices.push_back({p, normal, {0.5f + p.x / (2 * r), 0.5f + p.z / (2 * r)}});
        }
        for (int i = 0; i < segments; ++i) {
            const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
            // The remainder closes the fan: with 16 segments, the last triangle joins rim point 15
            // to rim point 0.
            const std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
            // Rim points run counter-clockwise seen from above, so the cap facing down swaps them.
            if (normal.y > 0) {
                m.indices.insert(m.indices.end(), {centre, a, b});
            } else {
                m.indices.insert(m.indices.end(), {centre, b, a});
            }
        }
    };
    cap(top_radius, y1, {0, 1, 0});
    cap(bottom_radius, y0, {0, -1, 0});
    return m;
}

Mesh Mesh::make_plane() {
    Mesh m;
    add_quad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

std::shared_ptr<const Mesh> Mesh::box() {
    // Built on the first call only; later calls share the same mesh.
    static const auto mesh = std::make_shared<const Mesh>(make_box());
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::cylinder() {
    static const auto mesh = std::make_shared<const Mesh>(make_frustum(0.5f, 0.5f, 16, true));
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::cone() {
    static const auto mesh = std::make_shared<const Mesh>(make_frustum(0.5f, 0.0f, 12, false));
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::plane() {
    static const auto mesh = std::make_shared<const Mesh>(make_plane());
    return mesh;
}

Vec3 Mesh::bounds_min() const {
    Vec3 lo(std::numeric_limits<float>::max());
    for (const auto& v : vertices) {
        lo = glm::min(lo, v.position);
    }
    return vertices.empty() ? Vec3(0) : lo;
}

Vec3 Mesh::bounds_max() const {
    // lowest() is the most negative float; min() would be the smallest positive one and give wrong
    // bounds for all-negative coordinates.
    Vec3 hi(std::numeric_limits<float>::lowest());
    for (const auto& v : vertices) {
        hi = glm::max(hi, v.position);
    }
    // Without vertices hi still holds its starting value, so a zero vector is returned instead.
    return vertices.empty() ? Vec3(0) : hi;
}

}  // namespace kb
