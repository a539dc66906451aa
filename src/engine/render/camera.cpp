#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"

namespace kb {

namespace {
unsigned long next_activation = 0;
}

KB_REGISTER_COMPONENT(Camera) {
    c.field("fieldOfView", &Camera::field_of_view)
        .field("nearClipPlane", &Camera::near_clip)
        .field("farClipPlane", &Camera::far_clip);
}

void Camera::on_enable() {
    activation_ = ++next_activation;
}

Camera* Camera::current(const Engine& engine) {
    Camera* best = nullptr;
    for (Camera* c : engine.find_all<Camera>()) {
        if (c->enabled() && (best == nullptr || c->activation_ > best->activation_)) {
            best = c;
        }
    }
    return best;
}

Mat4 Camera::view_matrix() const {
    const Transform& t = transform();
    return view_from_pose(t.position(), t.rotation());
}

Mat4 view_from_pose(const Vec3& position, const Quat& rotation) {
    // The world has +x right, +y up and +z forward; GL's eye space looks down -z. Mirroring
    // z maps one onto the other (the renderer treats clockwise triangles as front-facing,
    // since the mirror turns the meshes' counter-clockwise winding round).
    const Mat4 camera_to_world = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camera_to_world);
}

Mat4 Camera::projection_matrix(float aspect) const {
    const float fov = glm::clamp(field_of_view, 1.0f, 179.0f);
    const float near_plane = glm::max(near_clip, 0.001f);
    const float far_plane = glm::max(far_clip, near_plane * 1.01f);
    return glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.0f, near_plane, far_plane);
}

}  // namespace kb
