#pragma once
// What one frame of the 3D view shows, gathered from the scene's objects: the camera, the
// sun and sky, the point lights nearest the camera and every mesh to draw. Independent of
// the graphics API, so that what is drawn can be checked without a window.
#include <memory>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sun_light.h"

namespace kb {

class Engine;

struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    const Material* material = nullptr;  // valid for the frame
    Mat4 model{1.0f};
    bool cast_shadows = true;
    bool receive_shadows = true;
    bool transparent = false;
};

struct LightItem {
    Vec3 position{0.0f};
    Vec3 color{1.0f};  // sRGB
    float intensity = 1.0f;
    float range = 5.0f;
};

struct SunItem : SunSettings {
    Vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
};

struct SceneView {
    static constexpr int kMaxLights = 8;

    bool has_camera = false;
    Vec3 camera_position{0.0f};
    Vec3 camera_forward{0.0f, 0.0f, 1.0f};
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    SunItem sun;
    std::vector<LightItem> lights;  // at most kMaxLights, nearest the camera first
    std::vector<DrawItem> items;    // opaque first, then transparent far to near
};

// Gathers the view of the current camera for a viewport of this aspect ratio.
SceneView gather_scene_view(const Engine& engine, float aspect);

}  // namespace kb
