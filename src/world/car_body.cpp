/*
 * Builds cars out of generated triangles: a table of proportions for each body style is scaled to
 * a frame's real sizes, and the resulting outline is skinned, boxed and barred into one mesh per
 * material. Meshes are made on first request and kept in function-level maps for the life of the
 * program, so later cars of the same style and size share them. The finished meshes are then hung
 * on a game object as named parts with their materials and shadow settings. A standing car takes
 * the same path, after its frame is worked out from a bounding size, and also gets fixed wheels
 * and two lights that start switched off.
 */
#include "world/car_body.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "world/props.h"

namespace kb {

namespace {

constexpr float kPi = 3.14159265358979f;
// Points round each cross-section of a lofted part.
constexpr int kSection = 12;

// The side profile and plan of a body style, as fractions of the body box: heights of the
// box's height above its underside, places along it of its length from the middle (+ toward
// the front).
struct Profile {
    float belt;         // top of the doors
    float nose;         // top of the bonnet at the nose
    float tail;         // top of the boot or tailgate at the tail
    float screen_base;  // where the windscreen meets the bonnet
    float roof_front;   // top of the windscreen
    float roof_back;    // top of the rear window
    float rear_base;    // foot of the rear window
    float roof;         // roof height (below 1 where rails stand on it)
    float cabin;        // width of the glasshouse at the doors' top, of the body's width
    // Places along the car run from -0.5 to 0.5, so -1 lies behind every tail and means no
    // panelled load space.
    float panel_from;   // the glasshouse is painted panel behind here (a van's load space)
    bool spoiler;
    bool rails;
    bool bed;         // an open load bed behind the cab
    bool tall_tails;  // upright tail light clusters on a tailgate
};

// The values are positional, in the order of the struct's fields. Each row keeps screen_base >
// roof_front > roof_back > rear_base, with screen_base below 0.5 and rear_base above -0.5; the
// slopes divide by the gaps between these, so two equal neighbours would divide by zero.
Profile profile(BodyStyle style) {
    switch (style) {
        case BodyStyle::Hatchback:
            return {0.53f, 0.43f, 0.5f,  0.19f, -0.02f, -0.38f, -0.47f,
                    1.0f,  0.86f, -1.0f, false, false,  false,  true};
        case BodyStyle::Saloon:
            return {0.56f, 0.46f, 0.56f, 0.2f, 0.04f, -0.2f, -0.33f,
                    1.0f,  0.84f, -1.0f, true, false, false, false};
        case BodyStyle::Estate:
            return {0.53f, 0.43f, 0.5f,  0.21f, 0.04f, -0.45f, -0.48f,
                    0.93f, 0.88f, -1.0f, false, true,  false,  true};
        case BodyStyle::Van:
            return {0.42f, 0.37f, 0.42f, 0.37f, 0.24f, -0.48f, -0.495f,
                    1.0f,  0.94f, 0.1f,  false, false, false,  true};
        case BodyStyle::Coupe:
            return {0.58f, 0.44f, 0.6f,  0.14f, -0.06f, -0.2f, -0.38f,
                    1.0f,  0.8f,  -1.0f, false, false,  false, false};
        case BodyStyle::Suv:
            return {0.6f,  0.53f, 0.56f, 0.23f, 0.08f, -0.44f, -0.47f,
                    0.95f, 0.9f,  -1.0f, false, true,  false,  true};
        case BodyStyle::Pickup:
            return {0.56f, 0.5f, 0.56f, 0.26f, 0.13f, -0.07f, -0.12f,
                    1.0f,  0.9f, -1.0f, false, false, true,   false};
    }
    // Reached for a value outside the listed styles, which is then drawn as a saloon. The saloon
    // case must stay in the switch, or this call would recurse without end.
    return profile(BodyStyle::Saloon);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Collects triangles for one mesh.
struct Builder {
    Mesh mesh;

    // Returns the new vertex's index, which callers use to stitch triangles. Adding a vertex may
    // move the array, so hold on to indices rather than references across calls.
    std::uint32_t vertex(const Vec3& p, const Vec3& n) {
        mesh.vertices.push_back({p, n, {0.0f, 0.0f}});
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }

    // A flat quad facing `outward`, whichever way round its corners are given.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& outward) {
        // The cross product shows which way the corners turn. Swapping b and d reverses the turn
        // while a and c stay put, so the diagonal the two triangles share is the same either way.
        if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) {
            std::swap(b, d);
        }
        // `outward` may have any length but zero, which is why callers can pass a whole edge
        // vector as the direction.
        const Vec3 n = glm::normalize(outward);
        const std::uint32_t i = vertex(a, n);
        vertex(b, n);
        vertex(c, n);
        vertex(d, n);
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }

    // A box with its edges along `along` (length), `side` (width) and `up` (height).
    void oriented_box(const Vec3& centre, const Vec3& along, const Vec3& side, const Vec3& up) {
        const Vec3 a = 0.5f * along;
        const Vec3 s = 0.5f * side;
        const Vec3 u = 0.5f * up;
        // Each argument is -1 or 1 and picks one end of an edge: corner(1, -1, 1) is the far end
        // along the length, the negative side, at the top.
        const auto corner = [&](float i, float j, float k) {
            return centre + i * a + j * s + k * u;
        };
        // Each face passes its own edge as the outward direction, so the winding comes out right
        // even if the three edges form a mirrored set. The edges must be perpendicular for these
        // to be the faces' true normals.
        quad(corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1), along);
        quad(corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), -along);
        quad(corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1), side);
        quad(corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1), -side);
        quad(corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), up);
        quad(corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), -up);
    }

    void box(const Vec3& centre, const Vec3& size) {
        oriented_box(centre, {0, 0, size.z}, {size.x, 0, 0}, {0, size.y, 0});
    }

    // A bar from `a` to `b`, `width` across and `height` toward `up`.
    void beam(const Vec3& a, const Vec3& b, float width, float height, const Vec3& up) {
        const Vec3 d = b - a;
        // `up` is only a hint and need not be square to the bar: the side comes from it, then the
        // real top is rebuilt from the side and the bar. It must not run parallel to the bar,
        // since the cross product would be zero and could not be normalised.
        const Vec3 side = glm::normalize(glm::cross(d, up));
        const Vec3 top = glm::normalize(glm::cross(side, d));
        oriented_box(0.5f * (a + b), d, width * side, height * top);
    }

    // A drum along x: `segments` sides, smooth or flat, with flat caps.
    void drum(const Vec3& centre, float radius, float width, int segments, bool smooth) {
        const float hx = 0.5f * width;
        // Angles start at +z and turn toward +y. With 12 segments, i = 3 is 90 degrees and gives
        // (0, 1, 0).
        const auto at = [&](int i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            return Vec3(0.0f, std::sin(a), std::cos(a));
        };
        for (int i = 0; i < segments; ++i) {
            const Vec3 r0 = at(i);
            const Vec3 r1 = at(i + 1);
            const Vec3 p0 = centre + radius * r0;
            const Vec3 p1 = centre + radius * r1;
            // The sum of the two edge directions points through the middle of the segment, which
            // is the facet's own normal.
            const Vec3 nf = glm::normalize(r0 + r1);
            // Smooth drums use the radial direction at each edge, so neighbouring segments shade
            // as one curve; flat ones give all four corners the facet's normal and show their
            // edges.
            const Vec3 n0 = smooth ? r0 : nf;
            const Vec3 n1 = smooth ? r1 : nf;
            const Vec3 x(hx, 0, 0);
            Vec3 a = p0 - x;
            Vec3 b = p1 - x;
            Vec3 c = p1 + x;
            Vec3 d = p0 + x;
            Vec3 na = n0;
            Vec3 nb = n1;
            // Swapping a with d and b with c mirrors the quad along x and so flips its winding.
            // Both corners of a pair sit on the same radial edge, so the normals na and nb still
            // fit and need no swap.
            if (glm::dot(glm::cross(b - a, c - a), nf) < 0.0f) {
                std::swap(a, d);
                std::swap(b, c);
            }
            const std::uint32_t i0 = vertex(a, na);
            vertex(b, nb);
            vertex(c, nb);
            vertex(d, na);
            mesh.indices.insert(mesh.indices.end(), {i0, i0 + 1, i0 + 2, i0, i0 + 2, i0 + 3});
        }
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 n(s, 0, 0);
            const std::uint32_t c = vertex(centre + s * Vec3(hx, 0, 0), n);
            for (int i = 0; i < segments; ++i) {
                const Vec3 p0 = centre + Vec3(s * hx, 0, 0) + radius * at(i);
                const Vec3 p1 = centre + Vec3(s * hx, 0, 0) + radius * at(i + 1);
                const std::uint32_t a = vertex(p0, n);
                const std::uint32_t b = vertex(p1, n);
                // The rim points run the same way round for both caps, which is clockwise seen
                // from one of them. The test picks the index order that makes each cap face its
                // own side.
                if (glm::dot(glm::cross(p0 - mesh.vertices[c].position, p1 - p0), n) > 0.0f) {
                    mesh.indices.insert(mesh.indices.end(), {c, a, b});
                } else {
                    mesh.indices.insert(mesh.indices.end(), {c, b, a});
                }
            }
        }
    }

    // One cross-section of a lofted part: a rounded box `half_width` wide at its foot,
    // narrowing to `taper` of that at its top.
    struct Station {
        float z;
        float bottom;
        float top;
        float half_width;
        float taper;
    };

    // A smooth skin through the stations (in increasing z), closed by flat end caps.
    void loft(const std::vector<Station>& stations) {
        // With no stations the unsigned `rings - 1` below would wrap round to a huge count, and a
        // single ring has nothing to be joined to.
        if (stations.size() < 2) {
            return;
        }
        // The builder may already hold other parts, so this part's indices are counted from here
        // and not from zero.
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const Station& s : stations) {
            const float mid = 0.5f * (s.bottom + s.top);
            // Keeps the ring at least 0.002 high where the top meets or drops below the bottom, so
            // it never collapses to a line or turns inside out.
            const float half = 0.5f * std::max(s.top - s.bottom, 0.002f);
            for (int j = 0; j < kSection; ++j) {
                // A squircle: flat flanks and roof, rounded shoulders.
                const float a =
                    2.0f * kPi * (static_cast<float>(j) + 0.5f) / static_cast<float>(kSection);
                // The half step puts the points at 15, 45, 75 degrees and so on, clear of the
                // axes, which keeps the ring symmetric left to right and top to bottom.
                const float c = std::cos(a);
                const float sn = std::sin(a);
                // The exponent pushes points out toward a box: 1 would leave a plain ellipse and 0
                // a rectangle. At 15 degrees (0.97, 0.26) becomes about (0.98, 0.54). The power is
                // taken of the absolute value and the sign put back, because a negative base with
                // a fractional exponent gives NaN.
                const float x = std::copysign(std::pow(std::abs(c), 0.45f), c);
                const float y = std::copysign(std::pow(std::abs(sn), 0.45f), sn);
                const float up = 0.5f * (y + 1.0f);
                // `up` is 0 at the foot and 1 at the top, so the width shrinks steadily with
                // height. With a taper of 0.8, a point at up = 0.77 is about 0.85 of the full half
                // width.
                const float w = s.half_width * lerp(1.0f, s.taper, up);
                // The normal starts at zero because the face normals are summed into it further
                // down.
                vertex({w * x, mid + half * y, s.z}, Vec3(0.0f));
            }
        }
        const auto rings = static_cast<std::uint32_t>(stations.size());
        const auto n = static_cast<std::uint32_t>(kSection);
        for (std::uint32_t i = 0; i + 1 < rings; ++i) {
            for (std::uint32_t j = 0; j < n; ++j) {
                const std::uint32_t a = first + i * n + j;
                // The modulo joins the last point of a ring back to its first, closing the skin.
                const std::uint32_t b = first + i * n + (j + 1) % n;
                const std::uint32_t c = a + n;
                const std::uint32_t d = b + n;
                // This order faces outward because the points run anticlockwise seen from +z and
                // the next ring lies at a greater z. Stations given in falling z would turn the
                // skin inside out.
                mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
            }
        }
        // Smooth normals over the skin: the sum of the faces round each point.
        const std::size_t skin_end = mesh.indices.size();
        // Each gap between two rings holds 12 quads of 6 indices, so this steps back over 72
        // indices per gap and leaves faces added earlier to the builder alone.
        const std::size_t skin_begin = skin_end - static_cast<std::size_t>(rings - 1) * n * 6;
        for (std::size_t k = skin_begin; k < skin_end; k += 3) {
            MeshVertex& va = mesh.vertices[mesh.indices[k]];
            MeshVertex& vb = mesh.vertices[mesh.indices[k + 1]];
            MeshVertex& vc = mesh.vertices[mesh.indices[k + 2]];
            // Left unnormalised on purpose of weighting: its length is twice the triangle's area,
            // so large faces pull the shared normal more than slivers do.
            const Vec3 f = glm::cross(vb.position - va.position, vc.position - va.position);
            va.normal += f;
            vb.normal += f;
            vc.normal += f;
        }
        for (std::uint32_t k = first; k < first + rings * n; ++k) {
            Vec3& normal = mesh.vertices[k].normal;
            const float len = glm::length(normal);
            // Where the faces round a point cancel out or have no area there is no direction to
            // normalise, so the normal falls back to straight up.
            normal = len > 1e-8f ? normal / len : Vec3(0, 1, 0);
        }
        // The end caps, flat.
        for (const bool front : {false, true}) {
            // The caps get their own copies of the ring's points. Sharing the skin's vertices
            // would give the flat ends rounded shading, and would blur the edge where skin and cap
            // meet.
            const std::uint32_t ring = front ? first + (rings - 1) * n : first;
            const Vec3 normal(0, 0, front ? 1.0f : -1.0f);
            Vec3 centre(0.0f);
            for (std::uint32_t j = 0; j < n; ++j) {
                centre += mesh.vertices[ring + j].position;
            }
            centre /= static_cast<float>(n);
            const std::uint32_t c = vertex(centre, normal);
            for (std::uint32_t j = 0; j < n; ++j) {
                // Copied by value, since the vertex() calls below can reallocate the array.
                const Vec3 p0 = mesh.vertices[ring + j].position;
                const Vec3 p1 = mesh.vertices[ring + (j + 1) % n].position;
                const std::uint32_t a = vertex(p0, normal);
                const std::uint32_t b = vertex(p1, normal);
                if (glm::dot(glm::cross(p0 - centre, p1 - centre), normal) > 0.0f) {
                    mesh.indices.insert(mesh.indices.end(), {c, a, b});
                } else {
                    mesh.indices.insert(mesh.indices.end(), {c, b, a});
                }
            }
        }
    }

    // Moves the mesh out and leaves the builder spent, so call it once, after the last shape has
    // been added.
    std::shared_ptr<const Mesh> done() { return std::make_shared<const Mesh>(std::move(mesh)); }
};

// The body of one style in one frame, worked out from its profile.
class BodyShape {
  public:
    BodyShape(BodyStyle style, const BodyFrame& frame)
        : p_(profile(style)),
          w_(frame.body.x),
          h_(frame.body.y),
          l_(frame.body.z),
          f_(frame.floor),
          frame_(frame) {}

    // Turns a profile fraction into a height: 0 is the underside at the floor height, 1 the top of
    // the body box.
    float y(float fraction) const { return f_ + fraction * h_; }
    // Turns a profile fraction into a place along the car: -0.5 is the tail, 0.5 the nose.
    float z(float fraction) const { return fraction * l_; }

    // How far into the rounded nose or tail `z` is, 0 away from the ends to 1 at them.
    float end_round(float zz) const {
        const float d = 0.5f * l_ - std::abs(zz);
        // The rounding covers the last 0.14 of length at each end. Halfway in, 0.07 from the end,
        // it is 0.5 squared, or 0.25, so it starts gently and steepens toward the end.
        const float e = std::clamp(1.0f - d / 0.14f, 0.0f, 1.0f);
        return e * e;
    }

    // The top of the lower body: the bonnet falling to the nose, the doors' top, the boot.
    float lower_top(float zz) const {
        const float zf = zz / l_;
        float top = p_.belt;
        if (zf > p_.screen_base) {
            // `t` runs from 0 at the windscreen's foot to 1 at the nose, and the power keeps the
            // bonnet nearly level before it falls. For the saloon at 0.35, t is 0.5, the power
            // gives 0.33, and the top is 0.56 - 0.1 * 0.33 = 0.527 of the height.
            const float t = (zf - p_.screen_base) / (0.5f - p_.screen_base);
            top = lerp(p_.belt, p_.nose, std::pow(t, 1.6f));
        } else if (zf < p_.rear_base) {
            const float t = (p_.rear_base - zf) / (p_.rear_base + 0.5f);
            top = lerp(p_.belt, p_.tail, std::pow(t, 1.6f));
        }
        // The rounding lowers the ends by up to 0.07; the lamps are hung lower to allow for it.
        return y(top) - 0.07f * end_round(zz);
    }

    // The underside, cut up in an arch over each wheel.
    float lower_bottom(float zz) const {
        float bottom = f_ + 0.05f * end_round(zz);
        const float arch = frame_.wheel_radius + 0.06f;
        for (float axle : {-0.5f * frame_.wheelbase, 0.5f * frame_.wheelbase}) {
            const float dz = zz - axle;
            if (std::abs(dz) < arch) {
                // The height of a circle round the wheel's centre, which sits one wheel radius
                // above y = 0. For a radius of 0.3 the arch is 0.36, so the cut reaches 0.66 over
                // the axle and falls to 0.3 at the arch's ends.
                const float cut = frame_.wheel_radius + std::sqrt(arch * arch - dz * dz);
                // The cut stops 0.16 below the body's top so that a big wheel leaves some wing
                // above it, and the outer max keeps the arch from dipping under the normal
                // underside.
                bottom = std::max(bottom, std::min(cut, lower_top(zz) - 0.16f));
            }
        }
        return bottom;
    }

    float lower_half_width(float zz) const {
        const float zf = zz / l_;
        float k = 1.0f - 0.1f * end_round(zz);
        // The last 0.12 of the length narrows further toward the nose. At the very front t is 1,
        // so the factor is 0.9 * 0.95 = 0.855 of the usual half width.
        if (zf > 0.38f) {
            const float t = (zf - 0.38f) / 0.12f;
            k *= 1.0f - 0.05f * t * t;
        }
        // The flanks take 0.9 of the box's width, which leaves room for the mirrors to stick out
        // within it.
        return 0.45f * w_ * k;
    }

    // The glasshouse's top along the car, `inset` below the painted roof.
    float cabin_top(float zz, float inset) const {
        const float zf = zz / l_;
        const float roof = y(p_.roof) - inset;
        const float belt = y(p_.belt);
        if (zf > p_.roof_front) {
            const float t =
                std::clamp((p_.screen_base - zf) / (p_.screen_base - p_.roof_front), 0.0f, 1.0f);
            // The curve is steep at the foot and levels off as it reaches the roof, so there is no
            // crease there: halfway up the screen the glass has already climbed about 0.71 of the
            // way. The clamp holds places ahead of the screen's foot at the doors' top.
            return lerp(belt, roof, 1.0f - std::pow(1.0f - t, 1.8f));
        }
        if (zf < p_.roof_back) {
            const float t =
                std::clamp((zf - p_.rear_base) / (p_.roof_back - p_.rear_base), 0.0f, 1.0f);
            return lerp(belt, roof, 1.0f - std::pow(1.0f - t, 1.8f));
        }
        return roof;
    }

    float cabin_half_width() const { return 0.5f * p_.cabin * w_; }

    // Shared by the glass, the roof and the pillars so that their edges line up; a change here
    // moves them together.
    static constexpr float kCabinTaper = 0.8f;

    // Cuts from..to into even steps no longer than `step`, adds the extra places that fall
    // strictly inside, and returns them in rising order as loft() needs. From 0 to 1 by 0.12 gives
    // 9 steps of about 0.111.
    std::vector<float> stations(float from, float to, float step,
                                std::initializer_list<float> extra) const {
        std::vector<float> zs;
        const int n = std::max(1, static_cast<int>(std::ceil((to - from) / step)));
        for (int i = 0; i <= n; ++i) {
            zs.push_back(lerp(from, to, static_cast<float>(i) / static_cast<float>(n)));
        }
        for (float e : extra) {
            if (e > from && e < to) {
                zs.push_back(e);
            }
        }
        std::sort(zs.begin(), zs.end());
        std::vector<float> kept;
        for (float v : zs) {
            // Places within 0.015 of the last kept one are dropped, to avoid sliver faces. A place
            // equal to `to` is the exception: it replaces its neighbour so that the skin still
            // reaches the end.
            if (kept.empty() || v - kept.back() > 0.015f || v == to) {
                if (!kept.empty() && v - kept.back() <= 0.015f) {
                    kept.back() = v;
                } else {
                    kept.push_back(v);
                }
            }
        }
        return kept;
    }

    void lower_body(Builder& b) const {
        const float hl = 0.5f * l_;
        std::vector<float> extra = {-hl + 0.03f, -hl + 0.08f,       hl - 0.08f,
                                    hl - 0.03f,  z(p_.screen_base), z(p_.rear_base)};
        const float arch = frame_.wheel_radius + 0.06f;
        for (float axle : {-0.5f * frame_.wheelbase, 0.5f * frame_.wheelbase}) {
            for (int k = 0; k <= 4; ++k) {
                // Five rings per arch, at its two ends, its crown and 0.71 of the way out on each
                // side. The regular rings are up to 0.7 apart and could miss the arch's shape.
                extra.push_back(axle + arch * std::cos(kPi * static_cast<float>(k) / 4.0f));
            }
        }
        std::vector<Builder::Station> st;
        // The even rings join the hand-picked ones here, and the loop below sorts and thins the
        // mixture itself.
        for (float zz : stations(-hl, hl, 0.7f, {})) {
            extra.push_back(zz);
        }
        std::sort(extra.begin(), extra.end());
        float last = -1e9f;
        for (float zz : extra) {
            // Arch rings can fall beyond the ends of a short car, and rings from different sources
            // can nearly coincide. Of two that are too close, the one further back is kept.
            if (zz < -hl || zz > hl || zz - last < 0.015f) {
                continue;
            }
            last = zz;
            st.push_back({zz, lower_bottom(zz), lower_top(zz), lower_half_width(zz), 0.95f});
        }
        b.loft(st);
    }

    // The glasshouse between two places along the car.
    void cabin(Builder& b, float from, float to) const {
        std::vector<Builder::Station> st;
        // The foot sits 0.04 below the doors' top, sunk into the lower body so that no gap shows
        // between them.
        const float bottom = y(p_.belt) - 0.04f;
        for (float zz : stations(from, to, 0.12f, {z(p_.roof_front), z(p_.roof_back)})) {
            // The glass runs 0.02 under the painted roof. Where its slope comes down to the doors'
            // top, the floor of 0.045 leaves it 0.005 above that line instead of letting it
            // vanish.
            st.push_back({zz, bottom, std::max(cabin_top(zz, 0.02f), bottom + 0.045f),
                          cabin_half_width(), kCabinTaper});
        }
        b.loft(st);
    }

    // The painted roof over the glasshouse, and the pillars down its corners and sides.
    void roof_and_pillars(Builder& b) const {
        const float front = z(p_.roof_front) + 0.03f;
        const float back = z(p_.roof_back) + 0.01f;
        const float top = y(p_.roof);
        // Slightly wider than the glass at its top, so the roof overhangs the windows.
        const float hw = cabin_half_width() * kCabinTaper + 0.015f;
        std::vector<Builder::Station> st;
        for (float zz : stations(back, front, 0.5f, {})) {
            st.push_back({zz, top - 0.07f, top, hw, 0.92f});
        }
        b.loft(st);
        const float belt = y(p_.belt);
        // The pillars meet the roof below its rounded edge, so none shows above it.
        const float low = cabin_half_width() + 0.006f;
        // The pillars start just outside the glass at its foot and lean in to end 0.02 inside its
        // top edge, under the roof.
        const float high = cabin_half_width() * kCabinTaper - 0.02f;
        const float head = top - 0.085f;
        for (float s : {-1.0f, 1.0f}) {
            // With the beam's `up` pointing sideways, its width is the breadth seen from the side
            // of the car and its height the thickness across it.
            const Vec3 out(s, 0.0f, 0.0f);
            // The windscreen's pillars, set back by half their breadth so they lie on the
            // glass rather than standing out in front of it.
            b.beam({s * low, belt, z(p_.screen_base) - 0.06f}, {s * high, head, front - 0.05f},
                   0.08f, 0.05f, out);
            // The rear pillars, broad on a hatch or estate.
            const float width = p_.tall_tails ? 0.1f : 0.08f;
            // Set forward onto the glass by half their breadth, and clear of the tail.
            const float clear = -0.5f * l_ + 0.5f * width + 0.01f;
            const float inset = 0.6f * width;
            b.beam({s * low, belt, std::max(z(p_.rear_base) + inset, clear)},
                   {s * high, head, std::max(back + inset, clear + 0.02f)}, width, 0.05f, out);
            // The door pillar between the side windows.
            if (!p_.bed) {
                // A fraction of the way from the rear to the front of the roof. On a van 0.86
                // gives a place of about 0.14, just ahead of the load space at 0.1; on other
                // styles the pillar stands a little behind the middle.
                const float mid =
                    lerp(z(p_.roof_back), z(p_.roof_front), p_.panel_from > -1.0f ? 0.86f : 0.45f);
                b.beam({s * low, belt, mid}, {s * high, head, mid - 0.04f}, 0.09f, 0.05f, out);
            }
        }
    }

    void mirrors(Builder& b) const {
        for (float s : {-1.0f, 1.0f}) {
            // The outer face ends 0.01 inside the body box, so the mirrors do not widen the car.
            b.box({s * (0.5f * w_ - 0.06f), y(p_.belt) + 0.06f, z(p_.screen_base) - 0.14f},
                  {0.1f, 0.09f, 0.15f});
        }
    }

    void glass_shine(Builder& b) const {
        // Two streaks of sky across the windscreen.
        const float z0 = z(p_.screen_base);
        const float z1 = z(p_.roof_front);
        const float run = z0 - z1;
        const float rise = y(p_.roof) - y(p_.belt);
        // Square to the straight line from the screen's foot to its top: that line moves by (rise,
        // -run) in y and z, and its dot product with (run, rise) is zero.
        const Vec3 normal = glm::normalize(Vec3(0.0f, run, rise));
        const float hw = cabin_half_width();
        // Takes x across the car and `t` from 0 at the screen's foot to 1 at its top. It follows
        // the same curve as the glass, then lifts the point by 0.012 so the streak does not
        // flicker against the surface.
        const auto on_screen = [&](float x, float t) {
            const float zz = lerp(z0, z1, t);
            return Vec3(x, cabin_top(zz, 0.02f), zz) + 0.012f * normal;
        };
        b.beam(on_screen(-0.55f * hw, 0.12f), on_screen(-0.1f * hw, 0.8f), 0.09f, 0.005f, normal);
        b.beam(on_screen(-0.25f * hw, 0.12f), on_screen(0.05f * hw, 0.55f), 0.04f, 0.005f, normal);
    }

    void trim(Builder& b) const {
        const float hl = 0.5f * l_;
        // Bumpers across both ends, their faces a hair inside the body box.
        for (float s : {-1.0f, 1.0f}) {
            b.box({0, f_ + 0.11f, s * (hl - 0.09f)}, {0.9f * w_, 0.16f, 0.15f});
        }
        // The grille between the headlights.
        b.box({0, y(p_.nose) - 0.2f, hl - 0.055f}, {0.4f * w_, 0.1f, 0.06f});
        // Sills between the arches.
        const float arch = frame_.wheel_radius + 0.06f;
        // The length left between the two arches. A wheelbase of 2.7 with wheels of radius 0.3
        // leaves 2.7 - 0.72 = 1.98; if the arches nearly meet, the sills are left out.
        const float sill = frame_.wheelbase - 2.0f * arch;
        if (sill > 0.1f) {
            for (float s : {-1.0f, 1.0f}) {
                b.box({s * 0.45f * w_, f_ + 0.05f, 0}, {0.03f, 0.09f, sill});
            }
        }
        // The characters on both plates.
        for (float s : {-1.0f, 1.0f}) {
            // Six blocks 0.045 wide, spaced 0.076 from -0.19 to 0.19, so they fit on a plate 0.52
            // wide. They lie 0.006 inside the body's end while the plate's face lies 0.007 inside
            // it, which puts them just in front.
            for (int i = 0; i < 6; ++i) {
                const float x = -0.19f + 0.076f * static_cast<float>(i);
                const Vec3 at(x, f_ + 0.11f, s * (hl - 0.006f));
                const Vec3 u(0.0f, 0.035f, 0.0f);
                const Vec3 r(0.0225f, 0.0f, 0.0f);
                b.quad(at - r - u, at + r - u, at + r + u, at - r + u, Vec3(0.0f, 0.0f, s));
            }
        }
        if (p_.spoiler) {
            const float wing = y(p_.tail) + 0.1f;
            b.box({0, wing, -hl + 0.13f}, {0.86f * w_, 0.035f, 0.2f});
            for (float s : {-1.0f, 1.0f}) {
                // The feet reach from 0.015 below the boot's top up into the underside of the
                // wing, so neither end floats.
                b.box({s * 0.32f * w_, wing - 0.065f, -hl + 0.14f}, {0.05f, 0.1f, 0.08f});
            }
        }
        if (p_.rails) {
            const float top = y(1.0f);
            // The rails fill the space between the lowered roof and the top of the body box,
            // sinking 0.005 into the roof to leave no gap.
            const float base = y(p_.roof) - 0.005f;
            for (float s : {-1.0f, 1.0f}) {
                b.box({s * 0.78f * cabin_half_width(), 0.5f * (top + base),
                       0.5f * (z(p_.roof_front) + z(p_.roof_back))},
                      {0.05f, top - base, z(p_.roof_front) - z(p_.roof_back) - 0.04f});
            }
        }
        if (p_.bed) {
            // The open bed: a dark floor sunk in the deck behind the cab.
            const float deck = lower_top(z(p_.rear_base) - 0.1f);
            const float back = -hl + 0.12f;
            const float front = z(p_.rear_base) - 0.06f;
            b.box({0, deck - 0.01f, 0.5f * (back + front)}, {0.8f * w_, 0.04f, front - back});
        }
    }

    void heads(Builder& b) const {
        const float hl = 0.5f * l_;
        // The nose's top drops by 0.07 where it is rounded, so the lamps hang from 0.08 below the
        // profile's height to stay under the edge.
        const float top = y(p_.nose) - 0.08f;
        for (float s : {-1.0f, 1.0f}) {
            b.box({s * 0.33f * w_, top - 0.06f, hl - 0.06f}, {0.2f * w_, 0.09f, 0.1f});
        }
    }

    void tails(Builder& b) const {
        const float hl = 0.5f * l_;
        const float top = y(p_.tail) - 0.08f;
        const float height = p_.tall_tails ? 0.24f : 0.11f;
        for (float s : {-1.0f, 1.0f}) {
            // Placed from the top down, so the tall clusters grow downward and keep the same upper
            // edge as the small ones.
            b.box({s * 0.34f * w_, top - 0.5f * height, -hl + 0.06f},
                  {(p_.tall_tails ? 0.13f : 0.2f) * w_, height, 0.1f});
        }
    }

    void plates(Builder& b) const {
        const float hl = 0.5f * l_;
        for (float s : {-1.0f, 1.0f}) {
            // The bumper's face is 0.015 inside the body's end and the plate's 0.007, so the plate
            // stands clear of the bumper behind it.
            b.box({0, f_ + 0.11f, s * (hl - 0.012f)}, {0.52f, 0.12f, 0.01f});
        }
    }

    const Profile& p() const { return p_; }

  private:
    Profile p_;
    float w_;
    float h_;
    float l_;
    float f_;
    BodyFrame frame_;
};

// Names a style and size for the mesh caches. Sizes are rounded to three decimals, so lengths of
// 4.5001 and 4.5003 give the same key and share a mesh. A new frame field that affects the shape
// must be added here, or cars that differ in it would get each other's meshes.
std::string key(BodyStyle style, const BodyFrame& f) {
    char text[160];
    std::snprintf(text, sizeof text, "%d %.3f %.3f %.3f %.3f %.3f %.3f %.3f",
                  static_cast<int>(style), f.body.x, f.body.y, f.body.z, f.floor, f.wheel_radius,
                  f.wheelbase, f.track);
    return text;
}

// Uses one builder per material, since each finished mesh is drawn as a single part with one look.
BodyMeshes make_body_meshes(BodyStyle style, const BodyFrame& frame) {
    const BodyShape shape(style, frame);
    const Profile& p = shape.p();
    BodyMeshes m;
    Builder paint;
    shape.lower_body(paint);
    shape.roof_and_pillars(paint);
    shape.mirrors(paint);
    Builder glass;
    const float rear = shape.z(p.rear_base);
    const float front = shape.z(p.screen_base);
    if (p.panel_from > -1.0f) {
        // A van's load space is panelled: glass only over the cab.
        const float split = shape.z(p.panel_from);
        // Both halves are cut from the same outline and end at the same place, so the glass and
        // the painted panel meet flush.
        shape.cabin(glass, split, front);
        shape.cabin(paint, rear, split);
    } else {
        shape.cabin(glass, rear, front);
    }
    Builder shine;
    shape.glass_shine(shine);
    Builder trim;
    shape.trim(trim);
    Builder heads;
    shape.heads(heads);
    Builder tails;
    shape.tails(tails);
    Builder plates;
    shape.plates(plates);
    m.paint = paint.done();
    m.glass = glass.done();
    m.shine = shine.done();
    m.trim = trim.done();
    m.heads = heads.done();
    m.tails = tails.done();
    m.plates = plates.done();
    return m;
}

// A tyre with the dark gaps between the rim's spokes on its outer face, and the rim (a disc
// with a hub cap), both centred on the origin with the axle along x.
struct WheelMeshes {
    std::shared_ptr<const Mesh> tyre;
    std::shared_ptr<const Mesh> rim;
};

// Keeps one pair of meshes for each exact radius and width. The returned reference stays good
// because a std::map does not move its entries when others are added.
const WheelMeshes& wheel_meshes(float radius, float width) {
    static std::map<std::pair<float, float>, WheelMeshes> made;
    auto found = made.find({radius, width});
    if (found != made.end()) {
        return found->second;
    }
    Builder tyre;
    tyre.drum(Vec3(0.0f), radius, width, 12, true);
    Builder rim;
    const float rim_radius = 0.62f * radius;
    // The disc is 0.01 wider than the tyre and the hub 0.04 wider, so on each face they stand
    // 0.005 and 0.02 proud of it and are not hidden by the tyre's flat caps.
    rim.drum(Vec3(0.0f), rim_radius, width + 0.01f, 10, false);
    rim.drum(Vec3(0.0f), 0.18f * radius, width + 0.04f, 6, false);
    // Five openings between the spokes, on both faces.
    for (float s : {-1.0f, 1.0f}) {
        for (int i = 0; i < 5; ++i) {
            const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / 5.0f;
            // The openings lie 0.002 in front of the rim's face and behind the hub's. They are
            // centred at 0.6 of the rim's radius and reach from 0.325 to 0.875 of it, clear of the
            // hub at about 0.29.
            const Vec3 at(s * (0.5f * width + 0.007f), 0.6f * rim_radius * std::sin(a),
                          0.6f * rim_radius * std::cos(a));
            const Vec3 radial(0.0f, std::sin(a), std::cos(a));
            const Vec3 across(0.0f, std::cos(a), -std::sin(a));
            const Vec3 r = 0.275f * rim_radius * radial;
            const Vec3 c = 0.16f * rim_radius * across;
            // Added to the tyre's mesh and not the rim's, so they take the tyre's dark material
            // and read as holes.
            tyre.quad(at - r - c, at + r - c, at + r + c, at - r + c, Vec3(s, 0.0f, 0.0f));
        }
    }
    WheelMeshes w{tyre.done(), rim.done()};
    return made.emplace(std::make_pair(radius, width), std::move(w)).first->second;
}

Material glowing(unsigned hex, const Vec3& emission) {
    Material m = Material::colored(rgb_hex(hex));
    m.emission = emission;
    return m;
}

}  // namespace

// Builds the set on the first request for a key and returns the stored one afterwards. The entries
// are never removed, so the reference may be kept.
const BodyMeshes& body_meshes(BodyStyle style, const BodyFrame& frame) {
    static std::map<std::string, BodyMeshes> made;
    const std::string k = key(style, frame);
    auto found = made.find(k);
    if (found == made.end()) {
        found = made.emplace(k, make_body_meshes(style, frame)).first;
    }
    return found->second;
}

// The meshes are already full size and placed relative to the parent's origin, so every part goes
// in at zero offset and unit scale.
void add_car_body(GameObject& parent, BodyStyle style, const BodyFrame& frame, const Vec4& paint) {
    Engine& engine = parent.engine();
    const BodyMeshes& m = body_meshes(style, frame);
    Material body = Material::colored(paint);
    body.specular = 0.45f;
    Material glass = Material::colored(rgb_hex(0x1d2a36));
    glass.specular = 0.9f;
    glass.emission = {0.015f, 0.025f, 0.04f};
    // Mostly transparent white and unlit, so the streaks keep the same brightness whichever way
    // the car faces.
    Material shine = Material::colored({1.0f, 1.0f, 1.0f, 0.22f});
    shine.lit = false;
    const Material trim = matte_material(0x24272c);
    const Material plate = matte_material(0xf2efe2);
    const Vec3 at(0.0f);
    const Vec3 one(1.0f);
    add_part(engine, parent, "Paint", m.paint, body, at, one);
    add_part(engine, parent, "Glass", m.glass, glass, at, one);
    add_part(engine, parent, "Shine", m.shine, shine, at, one)
        .get_component<MeshRenderer>()
        ->cast_shadows = false;
    add_part(engine, parent, "Trim", m.trim, trim, at, one);
    add_part(engine, parent, "Headlights", m.heads, glowing(0xfff6d8, {0.35f, 0.33f, 0.25f}), at,
             one);
    add_part(engine, parent, "TailLights", m.tails, glowing(0xb3201c, {0.12f, 0.0f, 0.0f}), at,
             one);
    add_part(engine, parent, "Plates", m.plates, plate, at, one);
    // The body and its roof throw the car's shadow; the glass under the roof and the small
    // parts would only add triangles to the shadow pass.
    for (const char* name : {"Glass", "Trim", "Headlights", "TailLights", "Plates"}) {
        // Parts are looked up by the names given above, so renaming one means changing this list
        // as well. With the shine's shadow switched off already, the paint is the one part left to
        // cast.
        parent.find_child(name)->get_component<MeshRenderer>()->cast_shadows = false;
    }
}

// Both meshes are centred on the axle, so turning the wheel object about its x axis spins them in
// place.
void add_wheel_look(GameObject& wheel, float radius, float width) {
    const WheelMeshes& m = wheel_meshes(radius, width);
    Material rim = Material::colored(rgb_hex(0xc3c8ce));
    rim.specular = 0.6f;
    add_part(wheel.engine(), wheel, "Tyre", m.tyre, matte_material(palette::kTyre), Vec3(0.0f),
             Vec3(1.0f));
    add_part(wheel.engine(), wheel, "Rim", m.rim, rim, Vec3(0.0f), Vec3(1.0f))
        .get_component<MeshRenderer>()
        ->cast_shadows = false;
}

// Works out a frame that fits a parked car into a bounding size, its height measured from the
// ground.
BodyFrame standing_frame(BodyStyle style, const Vec3& size) {
    // Each style fills the box's length and width and stands as tall as it is drawn.
    float height = 0.9f;
    float length = 1.0f;
    switch (style) {
        case BodyStyle::Hatchback:
            height = 0.9f;
            length = 0.9f;
            break;
        case BodyStyle::Saloon:
            height = 0.84f;
            break;
        case BodyStyle::Estate:
            height = 0.88f;
            break;
        case BodyStyle::Van:
        case BodyStyle::Suv:
            height = 1.0f;
            break;
        case BodyStyle::Coupe:
            height = 0.76f;
            length = 0.96f;
            break;
        case BodyStyle::Pickup:
            height = 0.95f;
            break;
    }
    BodyFrame f;
    // A saloon in a box 1.8 wide, 1.5 high and 4.5 long gets a floor of 0.2, a body 0.84 * 1.3 =
    // 1.092 high, wheels of radius 0.345, a wheelbase of 2.7 and a track of 1.5.
    f.floor = std::min(0.2f, 0.14f * size.y);
    // The style's share applies to the height above the floor, so a height of 1 ends exactly at
    // the box's top.
    f.body = {size.x, height * (size.y - f.floor), length * size.z};
    // The limits take over for boxes lower than about 0.87 or higher than about 1.74.
    f.wheel_radius = std::clamp(0.23f * size.y, 0.2f, 0.4f);
    f.wheelbase = 0.6f * f.body.z;
    f.track = size.x - 0.3f;
    return f;
}

GameObject& make_standing_car(Engine& engine, const std::string& name, const Vec3& position,
                              float yaw, BodyStyle style, unsigned body_color, const Vec3& size) {
    GameObject& car = engine.create_object(name);
    car.transform().set_position(position);
    car.transform().set_euler_angles({0.0f, yaw, 0.0f});
    const BodyFrame frame = standing_frame(style, size);
    add_car_body(car, style, frame, rgb_hex(body_color));
    const float x = 0.5f * frame.track;
    const float z = 0.5f * frame.wheelbase;
    // The track is 0.3 less than the box's width, so the wheel's centre is 0.15 in from the side
    // and the second term comes to 0.25. The width is therefore 0.22 and the tyre's face stays
    // 0.04 inside the box.
    const float width = std::min(0.22f, 0.5f * size.x - x + 0.1f);
    const WheelMeshes& w = wheel_meshes(frame.wheel_radius, width);
    const Material tyre = matte_material(palette::kTyre);
    Material rim = Material::colored(rgb_hex(0xc3c8ce));
    rim.specular = 0.6f;
    // One tyre mesh and one rim mesh placed four times: the wheels of a standing car do not
    // turn.
    Builder tyres;
    Builder rims;
    // The centres sit one radius up, so the tyres touch the ground at the car's origin height.
    for (const Vec3& c : {Vec3(-x, frame.wheel_radius, z), Vec3(x, frame.wheel_radius, z),
                          Vec3(-x, frame.wheel_radius, -z), Vec3(x, frame.wheel_radius, -z)}) {
        for (const auto& [from, into] : {std::pair{w.tyre.get(), &tyres}, {w.rim.get(), &rims}}) {
            // Each copy's indices count from its own first vertex, so they are shifted by the
            // number of vertices already merged. It must be read before this copy's vertices are
            // added.
            const auto base = static_cast<std::uint32_t>(into->mesh.vertices.size());
            for (MeshVertex v : from->vertices) {
                v.position += c;
                into->mesh.vertices.push_back(v);
            }
            for (std::uint32_t i : from->indices) {
                into->mesh.indices.push_back(base + i);
            }
        }
    }
    static std::map<std::string,
                    std::pair<std::shared_ptr<const Mesh>, std::shared_ptr<const Mesh>>>
        wheel_sets;
    auto& set = wheel_sets[key(style, frame)];
    // The first car of a style and size fills the set, and later ones take the stored meshes. The
    // wheels' radius, spacing and width all follow from the frame, so the body's key suits them
    // too.
    if (!set.first) {
        set = {tyres.done(), rims.done()};
    }
    add_part(engine, car, "Tyres", set.first, tyre, Vec3(0.0f), Vec3(1.0f));
    add_part(engine, car, "Rims", set.second, rim, Vec3(0.0f), Vec3(1.0f))
        .get_component<MeshRenderer>()
        ->cast_shadows = false;
    // Both lights hang 0.4 behind the tail, outside the body, so that they shine on the back of
    // the car and the ground near it.
    const float back = -0.5f * frame.body.z - 0.4f;
    const float lamp = frame.floor + 0.5f * frame.body.y;
    GameObject& brake = engine.create_object("BrakeLight", &car);
    brake.transform().set_local_position({0, lamp, back});
    brake.add_component<PointLight>(Vec3(1.0f, 0.12f, 0.08f), 0.9f, 3.0f);
    // Both lights start inactive, and nothing here turns them on: that is left to whoever drives
    // the car's lights, who can find them by name among its children.
    brake.set_active(false);
    GameObject& reverse = engine.create_object("ReverseLight", &car);
    reverse.transform().set_local_position({0, lamp, back});
    reverse.add_component<PointLight>(Vec3(1.0f, 0.97f, 0.9f), 0.9f, 4.0f);
    reverse.set_active(false);
    return car;
}

}  // namespace kb
