/*
 * Describes a box collider to the physics code as a ColliderShape and registers the fields that
 * turn its settings into text and back; values read from text go through the same setters as code
 * does.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/field_text.h"

namespace kb {

void BoxCollider::set_size(const Vec3& size) {
    // Each edge is clamped on its own, so (2, 0, -1) becomes (2, 0.001, 0.001).
    size_ = glm::max(size, Vec3(0.001f));
    shape_changed();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size_;
    return s;
}

KB_REGISTER_COMPONENT(BoxCollider) {
    c.field(
         "size", [](const BoxCollider& b) { return field_to_text(b.size()); },
         [](BoxCollider& b, const std::string& t) { b.set_size(parse_vec3_text(t)); })
        .field(
            "center", [](const BoxCollider& b) { return field_to_text(b.center()); },
            [](BoxCollider& b, const std::string& t) { b.set_center(parse_vec3_text(t)); })
        .field(
            "is_trigger", [](const BoxCollider& b) { return field_to_text(b.is_trigger()); },
            [](BoxCollider& b, const std::string& t) { b.set_trigger(parse_bool_text(t)); });
}

}  // namespace kb
