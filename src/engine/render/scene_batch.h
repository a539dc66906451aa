#pragma once
// The frame's meshes sorted into instanced draws: one draw for every run of items that share
// a mesh, a texture and a winding, each item one instance with its placement and its look.
// The meshes themselves stay on the GPU from their first frame; what a frame sends is only
// the instances, and of those only the bytes that changed (the ground, the walls, the cones
// and the parked cars are where they were, so a frame sends the moving car and little else).
// A software rasteriser pays per draw call, so this keeps a scene of thousands of parts cheap.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/pixel_image.h"
#include "engine/render/scene_view.h"

namespace kb {

// One item as the GPU reads it: laid out as the scene shaders' per-instance inputs.
struct BatchInstance {
    Mat4 model{1.0f};        // mesh to world
    glm::mat3 normal{1.0f};  // mesh normals to world (the inverse transpose of the model)
    Vec4 color{1.0f};        // with alpha
    Vec3 emission{0.0f};
    Vec2 surface{0.0f};   // x: highlight strength; y: flags (1 lit, 2 receives shadows)
    Vec2 uv_scale{1.0f};  // texture repeats across the mesh's 0..1 square
};
static_assert(sizeof(BatchInstance) == 144, "the instance layout the shaders read");

struct BatchDraw {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const PixelImage> texture;  // null: colour only
    std::uint32_t first_instance = 0;
    std::uint32_t instance_count = 0;
    bool transparent = false;
    // A mirrored placement turns the mesh's triangles inside out: drawn with the other winding.
    bool mirrored = false;
    bool cast_shadows = true;
};

// A run of a draw's instances that a view can see: the instances from `first` on, `count` of
// them.
struct InstanceRun {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct SceneBatch {
    std::vector<BatchInstance> instances;
    std::vector<Vec4> bounds;  // each instance's bounding sphere: world centre, radius
    // Opaque (by texture, then mesh; the draws with a piece as wide as a ground last, so
    // that the pieces standing on it hide its pixels before they are shaded), then
    // transparent far to near.
    std::vector<BatchDraw> draws;

    // Refills from the view's items (keeps the allocations from the last frame).
    void build(const SceneView& view);
    // Vertices of every instance of every draw (before culling to a view).
    long vertices() const;

    // The runs of `draw`'s instances whose bounding spheres reach into the view of
    // `view_projection` (a perspective or an orthographic one). Runs parted by a few hidden
    // instances are joined: drawing those costs less than another draw call.
    // Far pieces too small to see are left out as well: an instance wholly in front of the
    // eye whose bounding sphere's radius comes out below `smallest` (in the view's vertical
    // units, where the view is 2 high: a pixel is 2 / rows) is not drawn. Its sphere is wider
    // than the piece, so what goes covers at most a pixel or so.
    void visible_runs(const BatchDraw& draw, const Mat4& view_projection,
                      std::vector<InstanceRun>& runs, float smallest = 0.0f) const;

  private:
    struct MeshBounds {
        std::weak_ptr<const Mesh> mesh;
        Vec4 sphere{0.0f};  // the mesh's own centre and radius
    };
    const Vec4& mesh_sphere(const std::shared_ptr<const Mesh>& mesh);
    std::unordered_map<const Mesh*, MeshBounds> mesh_bounds_;
};

constexpr float kSurfaceLit = 1.0f;
constexpr float kSurfaceReceivesShadows = 2.0f;

}  // namespace kb
