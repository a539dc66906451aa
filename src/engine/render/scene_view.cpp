/*
 * Turns the scene's enabled components into the plain data a frame is drawn from. The sun is
 * settled first, so a view without a camera still has its light and sky. The camera comes next,
 * because the lights are ranked and the transparent meshes ordered by their distance from its eye.
 * Each mesh worth drawing becomes one item, opaque ones first and the rest after them.
 */
#include "engine/render/scene_view.h"
#include "engine/core/math.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "engine/render/sun_light.h"

namespace kb {

namespace {

SunItem default_sun() {
    SunItem sun;
    // A high sun from the left of a camera looking along +z: shadows fall to the right,
    // where the view shows them.
    sun.direction = quat_from_euler({45.0f, 60.0f, 0.0f}) * Vec3(0, 0, 1);
    return sun;
}

SunItem sun_from(const SunLight& s) {
    SunItem sun;
    // Assigning through the base class copies all the shared settings at once; the direction is
    // not among them and comes from the object's transform.
    static_cast<SunSettings&>(sun) = s;
    sun.direction = s.transform().forward();
    return sun;
}

}  // namespace

SceneView gather_scene_view(const Engine& engine, float aspect) {
    SceneView view;
    view.sun = default_sun();
    SunLight* sun = nullptr;
    // The first enabled sun found wins; further ones are ignored.
    for (SunLight* s : engine.find_all<SunLight>()) {
        if (s->enabled()) {
            sun = s;
            break;
        }
    }
    if (sun != nullptr) {
        view.sun = sun_from(*sun);
    }

    Camera* camera = Camera::current(engine);
    if (camera == nullptr) {
        return view;
    }
    view.has_camera = true;
    view.camera_position = camera->transform().position();
    view.camera_forward = camera->transform().forward();
    view.view = camera->view_matrix();
    view.projection = camera->projection_matrix(aspect);
    view.near_clip = camera->near_clip;
    view.far_clip = camera->far_clip;

    for (PointLight* l : engine.find_all<PointLight>()) {
        if (l->enabled() && l->intensity > 0.0f && l->range > 0.0f) {
            view.lights.push_back({l->transform().position(), l->color, l->intensity, l->range});
        }
    }
    const Vec3 eye = view.camera_position;
    // Ranked by distance to the edge of a light's reach, not to its centre: one 20 m away with
    // range 15 (5) goes before one 8 m away with range 2 (6). The sort must come before the cut
    // below, which drops the tail.
    std::sort(view.lights.begin(), view.lights.end(), [&](const LightItem& a, const LightItem& b) {
        return glm::distance(a.position, eye) - a.range < glm::distance(b.position, eye) - b.range;
    });
    if (view.lights.size() > SceneView::kMaxLights) {
        view.lights.resize(SceneView::kMaxLights);
    }

    std::vector<std::pair<float, DrawItem>> transparent;
    for (MeshRenderer* r : engine.find_all<MeshRenderer>()) {
        if (!r->enabled() || !r->mesh || r->mesh->indices.empty() || r->material.color.w <= 0) {
            continue;
        }
        DrawItem item;
        item.mesh = r->mesh;
        // Points into the renderer's own material, so the view must not outlive the renderer.
        item.material = &r->material;
        item.model = r->transform().world_matrix();
        item.cast_shadows = r->cast_shadows;
        item.receive_shadows = r->receive_shadows;
        item.transparent = r->material.color.w < 1.0f;
        if (item.transparent) {
            // Measured to the mesh's origin, the translation column of its matrix.
            const float d = glm::distance(Vec3(item.model[3]), eye);
            transparent.emplace_back(d, std::move(item));
        } else {
            view.items.push_back(std::move(item));
        }
    }
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [d, item] : transparent) {
        view.items.push_back(std::move(item));
    }
    return view;
}

}  // namespace kb
