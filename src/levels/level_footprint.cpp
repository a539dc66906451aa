/*
 * Does flat geometry on turned rectangles in world (x, z), with height left out. Footprints come
 * from a box collider or a layout zone, and the measuring functions either turn a point into a
 * rectangle's own frame, where inside tests become plain comparisons with the half sizes, or work
 * on its four world corners. Nothing is kept between calls.
 */
#include "levels/level_footprint.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "levels/level_file.h"

namespace kb {

namespace {

// The corners go round the rectangle in order, so neighbours in the array share an edge;
// footprint_gap relies on this when it joins corner j to corner (j + 1) % 4.
std::array<Vec2, 4> corners(const Footprint& f) {
    const float yaw = glm::radians(f.yaw);
    const Vec2 along_z(std::sin(yaw), std::cos(yaw));
    const Vec2 along_x(std::cos(yaw), -std::sin(yaw));
    const Vec2 x = along_x * f.half_size.x;
    const Vec2 z = along_z * f.half_size.y;
    return {f.center - x - z, f.center + x - z, f.center + x + z, f.center - x + z};
}

// The point in the footprint's own frame (x, z), from world (x, z).
Vec2 local(const Footprint& f, const Vec2& p) {
    // Undoes the turn made in footprint_point: each result is the offset's dot product with one of
    // the rectangle's own axes.
    const float yaw = glm::radians(f.yaw);
    const Vec2 d = p - f.center;
    return {d.x * std::cos(yaw) - d.y * std::sin(yaw), d.x * std::sin(yaw) + d.y * std::cos(yaw)};
}

bool contains(const Footprint& f, const Vec2& p) {
    const Vec2 l = local(f, p);
    return std::fabs(l.x) <= f.half_size.x && std::fabs(l.y) <= f.half_size.y;
}

float point_segment(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    // The clamp keeps the nearest point between a and b, and the 1e-9 floor avoids dividing by
    // zero when both ends coincide.
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

bool separated_on(const std::array<Vec2, 4>& a, const std::array<Vec2, 4>& b, const Vec2& axis) {
    float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
    for (const Vec2& p : a) {
        amin = std::min(amin, glm::dot(p, axis));
        amax = std::max(amax, glm::dot(p, axis));
    }
    for (const Vec2& p : b) {
        bmin = std::min(bmin, glm::dot(p, axis));
        bmax = std::max(bmax, glm::dot(p, axis));
    }
    // Strict comparisons: rectangles that just touch are not apart, so their gap is 0.
    return amax < bmin || bmax < amin;
}

}  // namespace

bool footprint_of(const GameObject& object, Footprint& out) {
    const BoxCollider* box = object.get_component<BoxCollider>();
    if (box == nullptr) {
        return false;
    }
    const Transform& t = object.transform();
    const Vec3 center = t.transform_point(box->center());
    const Vec3 forward = t.forward();
    out.center = {center.x, center.z};
    out.half_size = Vec2(box->size().x, box->size().z) * 0.5f;
    out.yaw = glm::degrees(std::atan2(forward.x, forward.z));
    return true;
}

float footprint_gap(const Footprint& a, const Footprint& b) {
    const std::array<Vec2, 4> ca = corners(a);
    const std::array<Vec2, 4> cb = corners(b);
    bool apart = false;
    for (const std::array<Vec2, 4>* c : {&ca, &cb}) {
        for (int i = 0; i < 2; ++i) {
            // Opposite sides are parallel, so two edges of each rectangle give all the directions
            // that could separate them.
            const Vec2 edge = (*c)[i + 1] - (*c)[i];
            apart = apart || separated_on(ca, cb, Vec2(-edge.y, edge.x));
        }
    }
    if (!apart) {
        return 0.0f;
    }
    float gap = 1e30f;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Between two separate convex shapes the shortest distance has a corner at one end, so
            // corners are tried against edges both ways. Unturned unit squares with centres 3 m
            // apart along x give 2.
            gap = std::min(gap, point_segment(ca[i], cb[j], cb[(j + 1) % 4]));
            gap = std::min(gap, point_segment(cb[i], ca[j], ca[(j + 1) % 4]));
        }
    }
    return gap;
}

float corners_inside(const Footprint& inner, const Footprint& outer) {
    int inside = 0;
    for (const Vec2& p : corners(inner)) {
        inside += contains(outer, p) ? 1 : 0;
    }
    return static_cast<float>(inside) / 4.0f;
}

float overhang(const Footprint& inner, const Footprint& outer) {
    float out = 0.0f;
    for (const Vec2& p : corners(inner)) {
        const Vec2 l = local(outer, p);
        // Takes the larger excess of the two axes, not the diagonal: a corner 0.3 past in x and
        // 0.4 past in z counts as 0.4.
        out =
            std::max({out, std::fabs(l.x) - outer.half_size.x, std::fabs(l.y) - outer.half_size.y});
    }
    return out;
}

Vec2 footprint_point(const Footprint& f, const Vec2& l) {
    const float yaw = glm::radians(f.yaw);
    const Vec2 along_z(std::sin(yaw), std::cos(yaw));
    const Vec2 along_x(std::cos(yaw), -std::sin(yaw));
    return f.center + along_x * l.x + along_z * l.y;
}

Footprint zone_footprint(const LevelZone& zone) {
    return {Vec2(zone.position.x, zone.position.z), Vec2(zone.size.x, zone.size.z) * 0.5f,
            zone.yaw};
}

Footprint zone_footprint_in(const LevelZone& zone, const Footprint& frame) {
    // With the frame at (10, 0) turned 90 degrees, a zone at its own (0, 2) lands at (12, 0).
    return {footprint_point(frame, Vec2(zone.position.x, zone.position.z)),
            Vec2(zone.size.x, zone.size.z) * 0.5f, frame.yaw + zone.yaw};
}

}  // namespace kb
