#pragma once
// The frame's meshes merged into a few large draws: every vertex is moved into world space
// and carries its material, so that all surfaces sharing a texture draw at once. A software
// rasteriser pays per draw call, so this keeps a scene of hundreds of parts cheap.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/pixel_image.h"
#include "engine/render/scene_view.h"

namespace kb {

struct BatchVertex {
    Vec3 position;  // world
    Vec3 normal;    // world, unit length
    Vec2 uv;        // texture coordinates, already repeated by the material's scale
    Vec4 color;     // with alpha
    Vec3 emission;
    Vec2 surface;  // x: highlight strength; y: flags (1 lit, 2 receives shadows)
};

struct BatchRun {
    std::shared_ptr<const PixelImage> texture;  // null: colour only
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    bool transparent = false;
};

struct SceneBatch {
    std::vector<BatchVertex> vertices;
    std::vector<std::uint32_t> indices;  // runs, opaque then transparent
    std::vector<BatchRun> runs;
    std::vector<std::uint32_t> shadow_indices;  // everything that casts a shadow

    // Refills from the view's items (keeps the allocations from the last frame).
    void build(const SceneView& view);
};

constexpr float kSurfaceLit = 1.0f;
constexpr float kSurfaceReceivesShadows = 2.0f;

}  // namespace kb
