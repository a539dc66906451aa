/*
 * Describes a sphere to physics by its radius and makes that radius, the centre and the trigger
 * flag available as text fields. Values read from text go through the ordinary setters, so a
 * radius loaded that way gets the same lower limit and change notice.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

#include "engine/core/field_text.h"

namespace kb {

void SphereCollider::set_radius(float radius) {
    // Zero and negative radii become 1 mm, so the sphere keeps some size.
    radius_ = std::max(radius, 0.001f);
    shape_changed();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius_;
    return s;
}

KB_REGISTER_COMPONENT(SphereCollider) {
    c.field(
         "radius", [](const SphereCollider& s) { return field_to_text(s.radius()); },
         [](SphereCollider& s, const std::string& t) { s.set_radius(parse_float_text(t)); })
        .field(
            "center", [](const SphereCollider& s) { return field_to_text(s.center()); },
            [](SphereCollider& s, const std::string& t) { s.set_center(parse_vec3_text(t)); })
        .field(
            "is_trigger", [](const SphereCollider& s) { return field_to_text(s.is_trigger()); },
            [](SphereCollider& s, const std::string& t) { s.set_trigger(parse_bool_text(t)); });
}

}  // namespace kb
