/*
 * Stores a pose relative to the parent and derives the world pose from it by walking up the
 * hierarchy. World setters convert into the parent's space and end in the local setters, which
 * count the change, drop the cached matrices below and tell the engine that the object moved. The
 * world matrix is worked out on demand and kept until the next such change.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace kb {

Transform* Transform::parent_transform() const {
    GameObject* p = owner_.parent();
    return p != nullptr ? &p->transform() : nullptr;
}

Vec3 Transform::local_euler_angles() const {
    return euler_from_quat(local_rotation_);
}

void Transform::set_local_euler_angles(const Vec3& degrees) {
    set_local_rotation(quat_from_euler(degrees));
}

Vec3 Transform::euler_angles() const {
    return euler_from_quat(rotation());
}

void Transform::set_euler_angles(const Vec3& degrees) {
    set_rotation(quat_from_euler(degrees));
}

void Transform::set_local_position(const Vec3& p) {
    local_position_ = p;
    ++revision_;
    forget_world();
    owner_.engine().note_moved(owner_);
}

void Transform::set_local_rotation(const Quat& q) {
    local_rotation_ = glm::normalize(q);
    ++revision_;
    forget_world();
    owner_.engine().note_moved(owner_);
}

void Transform::set_local_scale(const Vec3& s) {
    local_scale_ = s;
    ++revision_;
    forget_world();
    owner_.engine().note_moved(owner_);
}

// Goes through the parent's whole matrix, so the parent's scale moves the point too: local (2,0,0)
// under an unrotated parent at (10,0,0) with scale 2 is at (14,0,0).
Vec3 Transform::position() const {
    const Transform* p = parent_transform();
    return p != nullptr ? p->transform_point(local_position_) : local_position_;
}

Quat Transform::rotation() const {
    const Transform* p = parent_transform();
    return p != nullptr ? glm::normalize(p->rotation() * local_rotation_) : local_rotation_;
}

void Transform::set_position(const Vec3& p) {
    const Transform* parent = parent_transform();
    set_local_position(parent != nullptr ? parent->inverse_transform_point(p) : p);
}

void Transform::set_rotation(const Quat& q) {
    const Transform* parent = parent_transform();
    // Solves parent * local = q for local.
    set_local_rotation(parent != nullptr ? glm::inverse(parent->rotation()) * q : q);
}

void Transform::set_position_and_rotation(const Vec3& p, const Quat& q) {
    set_position(p);
    set_rotation(q);
}

void Transform::look_at(const Vec3& target, const Vec3& up) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction to turn to, so the rotation stays.
    if (glm::length(dir) < 1e-6f) {
        return;
    }
    set_rotation(quat_look_rotation(dir, up));
}

void Transform::rotate(const Vec3& euler_degrees) {
    // Multiplied on the right, so the turn is about the object's own axes.
    set_local_rotation(local_rotation_ * quat_from_euler(euler_degrees));
}

Mat4 Transform::local_matrix() const {
    // Applied to a point from right to left: scale, then rotation, then translation.
    Mat4 m = glm::translate(Mat4(1.0f), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

Mat4 Transform::world_matrix() const {
    // Kept between changes: a level's props that never move are worked out once, not every
    // frame for every piece drawn.
    if (!world_known_) {
        // The recursion fills in the parents' matrices first, which is what lets forget_world stop
        // early.
        const Transform* p = parent_transform();
        world_ = p != nullptr ? p->world_matrix() * local_matrix() : local_matrix();
        world_known_ = true;
    }
    return world_;
}

void Transform::forget_world() const {
    if (!world_known_) {
        return;  // nothing below knows its own either
    }
    world_known_ = false;
    for (const GameObject* child : owner_.children()) {
        child->transform().forget_world();
    }
}

Vec3 Transform::transform_point(const Vec3& local) const {
    return Vec3(world_matrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    // Needs a matrix that can be inverted, so no zero scale here or in a parent.
    return Vec3(glm::inverse(world_matrix()) * Vec4(world, 1.0f));
}

}  // namespace kb
