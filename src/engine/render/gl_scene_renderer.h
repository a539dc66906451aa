#pragma once
// Draws a SceneView: the sun's shadow map, the lit scene in a few instanced draws of meshes
// that stay on the GPU, the sky where nothing else is, and optional markers at physics
// contact points. Backend-only header.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/gl_mesh_cache.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_scene_target.h"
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
    // reason when the context cannot. The other programs are built by start_programs() and
    // finish_programs(), or when first drawn with.
    bool init(std::string* error);
    // Hands the driver every program a frame can use, whatever the textures, the sun's
    // shadows, the shadow lookups of any quality level and the number of lamps, without
    // waiting for any of them (once the first frame is on the screen).
    void start_programs();
    // Waits for started programs: with `poll` (where the driver builds them on threads of
    // its own and says which are done) only those that are done; else in turn until
    // `budget_ms` has gone (at least one a call). Each program is drawn with once, opaque
    // and see-through, into a small target of the 3D view's kind, since a software
    // rasteriser makes a program's code only at its first draw. True once none is left to
    // wait for, so that no later frame stops to build one.
    bool finish_programs(double budget_ms, bool poll);
    // Programs the renderer builds in all (every variant, the shadows' and the sky's), and
    // how many of them are built.
    int programs_total() const;
    int programs_built() const;
    // Why a program could not be built (the first such fault), empty while none failed.
    const std::string& program_error() const { return program_error_; }
    // Shadow lookups a pixel (1 or 4) and the shadow map's size; takes effect from the next
    // frame. One lookup goes with the cheap path: the sun and the ambient light worked out at
    // the vertices, no highlight, lamps by distance alone.
    // The map is drawn again every `interval` frames (at least 1), and at once whenever the
    // sun turns or the scene's pieces come or go.
    void set_shadow_quality(int taps, int map_size, int interval = 1);
    // The kind of target the 3D view is drawn into (a target of its own with `samples` a
    // pixel, or the window's buffer), for the programs' first draws (see finish_programs());
    // a change has every program drawn with again (and returns true).
    bool set_target_kind(int samples, bool own_target);

    // Frees the buffers of meshes that no longer exist (after a scene load).
    void collect_garbage() { meshes_.collect_garbage(); }

    // Draws into the bound framebuffer, `width` x `height` pixels.
    SceneStats draw(const SceneView& view, int width, int height,
                    const std::vector<Vec3>* contact_points);

  private:
    // The scene program for this combination, built on first use; null if it cannot be.
    GlProgram* scene_program(bool textured, bool shadows, int lights);
    // The variant's place among the programs, started when it was not there yet.
    std::unique_ptr<GlProgram>& program_slot(bool textured, bool shadows, int taps, int lights);
    // Waits for a started scene variant and gives its samplers their units; a variant that
    // cannot be built is dropped with its fault kept.
    void finish_scene_program(std::unique_ptr<GlProgram>& program);
    void set_frame_uniforms(GlProgram& program, const SceneView& view, bool shadows, int lights);
    // One draw of a run of instances already in `instances`.
    void draw_instances(const BatchDraw& draw, GLuint instances, std::uint32_t first,
                        std::uint32_t count);
    // The draw's instances that `view_projection` sees, leaving out those smaller than
    // `smallest` (see SceneBatch::visible_runs), in as few draws as it takes; returns the
    // number of draws.
    int draw_visible(const BatchDraw& draw, const Mat4& view_projection, float smallest);
    void draw_shadows(const SceneView& view, SceneStats& stats);
    void begin_shadow_pass(const Mat4& light_view_projection);
    void draw_batch(const SceneView& view, int height, SceneStats& stats);
    void draw_sky(const SceneView& view);
    // The first draws of a program just built, where no frame sees them (see
    // finish_programs()).
    void warm_scene_program(GlProgram& program, bool textured, bool shadows, int lights);
    // Whether the variant of this key can be drawn with at the current shadow filter.
    bool drawn_at_this_quality(int key) const;
    void warm_shadow_program();
    void warm_sky_program();
    // Binds the small target of the first draws; false where the driver cannot make it.
    bool bind_warm_target();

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
    int shadow_interval_ = 1;
    // What the shadow map holds: whether it holds a frame's shadows at all, how many frames
    // ago it was drawn, and the sun and the number of instances it was drawn for.
    bool shadow_map_drawn_ = false;
    int frames_since_shadows_ = 0;
    Vec3 shadow_sun_{0.0f};
    std::size_t shadow_instances_ = 0;
    // What the programs' first draws draw: a box plain and textured, in a target of its own.
    GlSceneTarget warm_target_;
    int warm_samples_ = 0;
    bool warm_own_target_ = false;
    SceneBatch warm_batch_;
    GlStreamBuffer warm_instances_;
    std::set<int> warmed_;  // the scene variants drawn with (keys of scene_programs_)
    bool shadow_warmed_ = false;
    bool sky_warmed_ = false;
};

}  // namespace kb
