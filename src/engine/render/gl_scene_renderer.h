#pragma once
// Draws a SceneView: the sun's shadow map, the lit scene in a few instanced draws of meshes
// that stay on the GPU, the sky where nothing else is, and optional markers at physics
// contact points. Backend-only header.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl_mesh_cache.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_shadow_map.h"
#include "engine/render/gl_stream_buffer.h"
#include "engine/render/gl_texture_cache.h"
#include "engine/render/scene_batch.h"
#include "engine/render/scene_view.h"

namespace kb {

struct SceneStats {
    int draw_calls = 0;
    int vertices = 0;
    std::size_t instance_bytes_sent = 0;  // of the instances, this frame
};

class GlSceneRenderer {
  public:
    explicit GlSceneRenderer(GlTextureCache& textures) : textures_(textures) {}
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;
    ~GlSceneRenderer();

    // Makes what the first frame needs (the sky's program, the buffers); false with the
    // reason when the context cannot. The other programs are built by prepare(), or when
    // first drawn with.
    bool init(std::string* error);
    // Builds the programs of the lit scene and of the shadows now (once the first frame is
    // on the screen); false with the reason, also logged, when one cannot be built.
    bool prepare(std::string* error);
    // Starts building the program variants that later frames may need (after the first
    // frame, so that it is not held up).
    void warm_up();
    // Shadow lookups a pixel (1 or 4) and the shadow map's size; takes effect from the next
    // frame.
    void set_shadow_quality(int taps, int map_size);

    // Frees the buffers of meshes that no longer exist (after a scene load).
    void collect_garbage() { meshes_.collect_garbage(); }

    // Draws into the bound framebuffer, `width` x `height` pixels.
    SceneStats draw(const SceneView& view, int width, int height,
                    const std::vector<Vec3>* contact_points);

  private:
    // The scene program for this combination, built on first use; null if it cannot be.
    GlProgram* scene_program(bool textured, bool shadows, int lights);
    // The variant's place among the programs, started when it was not there yet.
    std::unique_ptr<GlProgram>& program_slot(bool textured, bool shadows, int lights);
    void set_frame_uniforms(GlProgram& program, const SceneView& view, bool shadows, int lights);
    // One draw of a run of instances already in `instances`.
    void draw_instances(const BatchDraw& draw, GLuint instances, std::uint32_t first,
                        std::uint32_t count);
    // The draw's instances that `view_projection` sees, in as few draws as it takes; returns
    // the number of draws.
    int draw_visible(const BatchDraw& draw, const Mat4& view_projection);
    void draw_shadows(const SceneView& view, SceneStats& stats);
    void draw_batch(const SceneView& view, SceneStats& stats);
    void draw_sky(const SceneView& view);

    GlTextureCache& textures_;
    std::map<int, std::unique_ptr<GlProgram>> scene_programs_;
    std::string program_error_;
    // The shadow program, built on first use; null if it cannot be.
    GlProgram* shadow_program();

    GlProgram shadow_;
    bool shadow_tried_ = false;
    GlProgram sky_;
    GLuint empty_vao_ = 0;
    GlMeshCache meshes_;
    GlStreamBuffer instance_buffer_;
    GlStreamBuffer contact_buffer_;
    SceneBatch batch_;
    SceneBatch contacts_;
    std::vector<InstanceRun> runs_;
    std::unique_ptr<GlShadowMap> shadow_map_;
    int shadow_taps_ = 4;
};

}  // namespace kb
