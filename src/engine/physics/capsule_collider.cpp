/*
 * Holds a capsule's dimensions within their limits: each setter stores its value and then calls
 * shape_changed(), and shape() builds the description from the current fields on request.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>

#include "engine/core/field_text.h"

namespace kb {

void CapsuleCollider::set_radius(float radius) {
    radius_ = std::max(radius, 0.001f);
    shape_changed();
}

void CapsuleCollider::set_height(float height) {
    height_ = std::max(height, 0.0f);
    shape_changed();
}

void CapsuleCollider::set_axis(Axis axis) {
    axis_ = axis;
    shape_changed();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius_;
    // The minimum is applied here and not in set_height, so radius and height can be set in either
    // order and height() keeps the value it was given. Radius 0.5 with height 0.6 yields 1.0,
    // which is a sphere.
    s.height = std::max(height_, 2.0f * radius_);
    s.axis = static_cast<int>(axis_);
    return s;
}

KB_REGISTER_COMPONENT(CapsuleCollider) {
    // Text values go through the setters, so they get the same limits as values set from code.
    c.field(
         "radius", [](const CapsuleCollider& k) { return field_to_text(k.radius()); },
         [](CapsuleCollider& k, const std::string& t) { k.set_radius(parse_float_text(t)); })
        .field(
            "height", [](const CapsuleCollider& k) { return field_to_text(k.height()); },
            [](CapsuleCollider& k, const std::string& t) { k.set_height(parse_float_text(t)); })
        .field(
            "center", [](const CapsuleCollider& k) { return field_to_text(k.center()); },
            [](CapsuleCollider& k, const std::string& t) { k.set_center(parse_vec3_text(t)); })
        .field(
            "is_trigger", [](const CapsuleCollider& k) { return field_to_text(k.is_trigger()); },
            [](CapsuleCollider& k, const std::string& t) { k.set_trigger(parse_bool_text(t)); });
}

}  // namespace kb
