#include "engine/render/gl_scene_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <set>

#include "engine/render/gl_shaders.h"

namespace kb {

GlSceneRenderer::~GlSceneRenderer() {
    if (empty_vao_ != 0) {
        glDeleteVertexArrays(1, &empty_vao_);
    }
}

namespace {

// Point-light slots of the program variants: the lights of a frame round up to one of these.
constexpr int kLightSlots[] = {0, 2, 4, SceneView::kMaxLights};

int light_slots(std::size_t lights) {
    for (int slots : kLightSlots) {
        if (lights <= static_cast<std::size_t>(slots)) {
            return slots;
        }
    }
    return SceneView::kMaxLights;
}

// Shadow lookups a pixel of the quality levels (set_shadow_quality keeps to these).
constexpr int kShadowTaps[] = {1, 4};

// Across how many pixels of the view (or texels of the shadow map) a piece's bounding
// sphere must reach to be drawn. The sphere is wider than the piece, so a piece left out
// covered a pixel at most: a far lamp post's head, a plate or a light of a car across the lot.
constexpr float kSpeckPixels = 1.5f;
constexpr float kSpeckTexels = 1.0f;

// The lit pass's state for opaque pieces: depth tested and written, back faces culled. The
// view mirrors z (the world's +z forward onto GL's -z), which turns the meshes'
// counter-clockwise triangles clockwise on screen.
void set_opaque_state() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
}

}  // namespace

std::unique_ptr<GlProgram>& GlSceneRenderer::program_slot(bool textured, bool shadows, int taps,
                                                          int lights) {
    // One shadow lookup goes with the cheap path of the lowest quality (lighting at the
    // vertices), which differs with or without the sun's shadows: no variant is shared.
    const int key = (textured ? 1 : 0) | (shadows ? 2 : 0) | (taps == 1 ? 4 : 0) | (lights << 3);
    auto it = scene_programs_.find(key);
    if (it == scene_programs_.end()) {
        const std::string defines = "#define TEXTURED " + std::to_string(textured ? 1 : 0) +
                                    "\n#define SHADOWS " + std::to_string(shadows ? 1 : 0) +
                                    "\n#define LIGHTS " + std::to_string(lights) +
                                    "\n#define SHADOW_TAPS " + std::to_string(taps) +
                                    "\n#define VERTEX_LIGHTING " + (taps == 1 ? "1" : "0") + "\n";
        auto program = std::make_unique<GlProgram>();
        program->start("scene", shaders::kSceneVertex, shaders::kSceneFragment, defines);
        it = scene_programs_.emplace(key, std::move(program)).first;
    }
    return it->second;
}

void GlSceneRenderer::finish_scene_program(std::unique_ptr<GlProgram>& program) {
    std::string error;
    if (!program->finish(&error)) {
        if (program_error_.empty()) {
            program_error_ = error;
        }
        program.reset();
        return;
    }
    program->use();
    program->set("u_texture", 0);
    program->set("u_shadow_map", 1);
}

GlProgram* GlSceneRenderer::scene_program(bool textured, bool shadows, int lights) {
    std::unique_ptr<GlProgram>& program = program_slot(textured, shadows, shadow_taps_, lights);
    if (program && program->started() && lights > 0 && !program->ready()) {
        // Still being built: the lamps light nothing for a few frames rather than the game
        // stopping to wait for the driver.
        return scene_program(textured, shadows, 0);
    }
    if (program && program->started()) {
        finish_scene_program(program);
    }
    return program.get();
}

void GlSceneRenderer::start_programs() {
    if (!shadow_tried_ && !shadow_.started()) {
        shadow_.start("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    }
    // Fewest lamps first: the variants most frames draw with are ready soonest.
    for (int lights : kLightSlots) {
        for (bool shadows : {true, false}) {
            for (int taps : kShadowTaps) {
                for (bool textured : {false, true}) {
                    program_slot(textured, shadows, taps, lights);
                }
            }
        }
    }
}

bool GlSceneRenderer::finish_programs(double budget_ms, bool poll) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool waited = false;
    // Whether another program may be waited for, or drawn with first, in this call.
    const auto may_wait = [&] {
        return !waited ||
               std::chrono::duration<double, std::milli>(Clock::now() - start).count() < budget_ms;
    };
    if (shadow_.started() && (poll ? shadow_.ready() : may_wait())) {
        shadow_program();
        waited = true;
    }
    if (!shadow_warmed_ && !shadow_.started() && may_wait()) {
        shadow_warmed_ = true;
        if (shadow_program() != nullptr) {
            warm_shadow_program();
        }
        waited = true;
    }
    if (!sky_warmed_ && may_wait()) {
        warm_sky_program();
        waited = true;
    }
    bool left = shadow_.started() || !shadow_warmed_ || !sky_warmed_;
    for (auto& [key, program] : scene_programs_) {
        if (!program) {
            continue;  // cannot be built: its fault is kept
        }
        if (program->started()) {
            if (poll ? !program->ready() : !may_wait()) {
                left = true;
                continue;
            }
            finish_scene_program(program);
            waited = true;
            if (!program) {
                continue;
            }
        }
        if (warmed_.count(key) != 0 || !drawn_at_this_quality(key)) {
            continue;
        }
        if (!may_wait()) {
            left = true;
            continue;
        }
        warmed_.insert(key);
        warm_scene_program(*program, (key & 1) != 0, (key & 2) != 0, key >> 3);
        waited = true;
    }
    if (waited) {
        // The first draws are done before the frame goes on: a browser makes the programs'
        // code in a process of its own, which a later frame would otherwise wait for.
        glFinish();
    }
    return !left;
}

bool GlSceneRenderer::set_target_kind(int samples, bool own_target) {
    if (samples == warm_samples_ && own_target == warm_own_target_) {
        return false;
    }
    warm_samples_ = samples;
    warm_own_target_ = own_target;
    // The programs' code was made for the other kind of target: each is drawn with again.
    warmed_.clear();
    shadow_warmed_ = false;
    sky_warmed_ = false;
    return true;
}

int GlSceneRenderer::programs_total() const {
    // The sky, the shadows, and the scene's variants: each number of lamp slots, texture or
    // not, the sun's shadows or not, and each path (per pixel with four shadow lookups, per
    // vertex with one).
    constexpr int kLightCounts = static_cast<int>(std::size(kLightSlots));
    constexpr int kTapCounts = static_cast<int>(std::size(kShadowTaps));
    return 2 + kLightCounts * 2 * 2 * kTapCounts;
}

int GlSceneRenderer::programs_built() const {
    int built = (sky_warmed_ ? 1 : 0) + (shadow_warmed_ ? 1 : 0);
    for (const auto& [key, program] : scene_programs_) {
        // Built and drawn with (or not to be drawn with at this quality), or given up on with
        // its fault kept.
        if (!program ||
            (!program->started() && (warmed_.count(key) != 0 || !drawn_at_this_quality(key)))) {
            ++built;
        }
    }
    return built;
}

bool GlSceneRenderer::drawn_at_this_quality(int key) const {
    // The variants of the other path are drawn only at another quality, which draws into
    // another kind of target, where every program is drawn with again.
    const bool one_tap = (key & 4) != 0;
    return one_tap == (shadow_taps_ == 1);
}

bool GlSceneRenderer::bind_warm_target() {
    if (warm_batch_.draws.empty()) {
        // A box plain and a box textured, straight before a camera at the origin.
        static const Material plain = Material::colored({1.0f, 1.0f, 1.0f, 1.0f});
        static const Material textured = [] {
            Material m = Material::colored({1.0f, 1.0f, 1.0f, 1.0f});
            m.texture = std::make_shared<PixelImage>(2, 2, Rgba8{255, 255, 255, 255});
            return m;
        }();
        SceneView view;
        view.has_camera = true;
        const Mat4 ahead = glm::translate(Mat4(1.0f), Vec3(0.0f, 0.0f, -0.5f));
        view.items.push_back({Mesh::box(), &plain, ahead, true, true, false});
        view.items.push_back({Mesh::box(), &textured, ahead, true, true, false});
        warm_batch_.build(view);
        warm_instances_.create();
        warm_instances_.fill(GL_ARRAY_BUFFER, warm_batch_.instances.data(),
                             warm_batch_.instances.size() * sizeof(BatchInstance));
    }
    constexpr int kSize = 4;
    if (!warm_own_target_) {
        // A corner of the window's own buffer, which the frame clears or covers after.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (!warm_target_.bind(kSize, kSize, warm_samples_)) {
        return false;
    }
    glViewport(0, 0, kSize, kSize);
    return true;
}

void GlSceneRenderer::warm_scene_program(GlProgram& program, bool textured, bool shadows,
                                         int lights) {
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (bind_warm_target()) {
        SceneView view;
        view.has_camera = true;
        set_frame_uniforms(program, view, shadows, lights);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadow_map_->texture());
        glActiveTexture(GL_TEXTURE0);
        for (const BatchDraw& draw : warm_batch_.draws) {
            if ((draw.texture != nullptr) != textured) {
                continue;
            }
            if (draw.texture) {
                glBindTexture(GL_TEXTURE_2D, textures_.get(draw.texture));
            }
            // As the lit pass draws: opaque, then see-through over it.
            set_opaque_state();
            glDisable(GL_BLEND);
            draw_instances(draw, warm_instances_.id(), draw.first_instance, 1);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            draw_instances(draw, warm_instances_.id(), draw.first_instance, 1);
            if (!textured && !shadows && lights == 0) {
                // The contact markers' program, seen through everything.
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_CULL_FACE);
                draw_instances(draw, warm_instances_.id(), draw.first_instance, 1);
                glEnable(GL_DEPTH_TEST);
            }
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void GlSceneRenderer::warm_shadow_program() {
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (!bind_warm_target()) {  // also makes the box
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        return;
    }
    shadow_map_drawn_ = false;  // it is cleared below
    begin_shadow_pass(Mat4(1.0f));
    const BatchDraw& draw = warm_batch_.draws.front();
    draw_instances(draw, warm_instances_.id(), draw.first_instance, 1);
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Cleared again: a frame that casts no shadow still reads the map.
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void GlSceneRenderer::warm_sky_program() {
    sky_warmed_ = true;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (bind_warm_target()) {
        SceneView view;
        view.has_camera = true;
        draw_sky(view);
        glDisable(GL_CULL_FACE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

bool GlSceneRenderer::init(std::string* error) {
    // Only the sky now: a first frame shows no more than that, and every program built
    // before it is time the player waits for a window with nothing in it.
    if (!sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) {
        return false;
    }
    glGenVertexArrays(1, &empty_vao_);
    instance_buffer_.create();
    contact_buffer_.create();
    shadow_map_ = std::make_unique<GlShadowMap>(1024);
    return true;
}

GlProgram* GlSceneRenderer::shadow_program() {
    if (!shadow_tried_) {
        shadow_tried_ = true;
        std::string error;
        const bool ok = shadow_.started() ? shadow_.finish(&error)
                                          : shadow_.build("shadow", shaders::kShadowVertex,
                                                          shaders::kShadowFragment, &error);
        if (!ok && program_error_.empty()) {
            program_error_ = error;
        }
    }
    return shadow_.id() != 0 && !shadow_.started() ? &shadow_ : nullptr;
}

void GlSceneRenderer::set_shadow_quality(int taps, int map_size, int interval) {
    shadow_taps_ = taps == 1 ? 1 : 4;
    shadow_interval_ = std::max(interval, 1);
    if (!shadow_map_ || shadow_map_->size() != map_size) {
        shadow_map_ = std::make_unique<GlShadowMap>(map_size);
        shadow_map_drawn_ = false;
    }
}

void GlSceneRenderer::draw_instances(const BatchDraw& draw, GLuint instances, std::uint32_t first,
                                     std::uint32_t count) {
    const GlMeshCache::Entry& mesh = meshes_.get(draw.mesh);
    GlMeshCache::bind_instances(mesh, instances, first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
}

int GlSceneRenderer::draw_visible(const BatchDraw& draw, const Mat4& view_projection,
                                  float smallest) {
    batch_.visible_runs(draw, view_projection, runs_, smallest);
    for (const InstanceRun& run : runs_) {
        draw_instances(draw, instance_buffer_.id(), run.first, run.count);
    }
    return static_cast<int>(runs_.size());
}

SceneStats GlSceneRenderer::draw(const SceneView& view, int width, int height,
                                 const std::vector<Vec3>* contact_points) {
    SceneStats stats;
    if (!view.has_camera) {
        return stats;
    }
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    batch_.build(view);
    stats.vertices = static_cast<int>(batch_.vertices());
    // Only the instances that moved or changed their look since the last frame are sent.
    instance_buffer_.fill(GL_ARRAY_BUFFER, batch_.instances.data(),
                          batch_.instances.size() * sizeof(BatchInstance));
    stats.instance_bytes_sent = instance_buffer_.last_sent();
    const bool shadows = view.sun.shadows && view.sun.intensity > 0.0f;
    const bool any_caster =
        std::any_of(batch_.draws.begin(), batch_.draws.end(),
                    [](const BatchDraw& d) { return d.cast_shadows && !d.transparent; });
    if (shadows && any_caster && shadow_program() != nullptr) {
        // The map of a frame or two ago still holds where everything that lies still casts
        // its shadow (with the matrix it was drawn with); it is drawn again when it is due,
        // and at once when the sun has turned or pieces have come or gone.
        const bool due = !shadow_map_drawn_ || ++frames_since_shadows_ >= shadow_interval_ ||
                         view.sun.direction != shadow_sun_ ||
                         batch_.instances.size() != shadow_instances_;
        if (due) {
            draw_shadows(view, stats);
            shadow_map_drawn_ = true;
            frames_since_shadows_ = 0;
            shadow_sun_ = view.sun.direction;
            shadow_instances_ = batch_.instances.size();
        }
    } else {
        shadow_map_drawn_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    draw_batch(view, height, stats);

    if (contact_points != nullptr && !contact_points->empty()) {
        // Small bright boxes at the contact points, seen through everything.
        SceneView markers = view;
        markers.items.clear();
        static const Material marker = [] {
            Material m = Material::colored({1.0f, 0.1f, 0.9f, 1.0f});
            m.lit = false;
            return m;
        }();
        for (const Vec3& p : *contact_points) {
            // About 8 pixels across at a 60 degree view of 720 rows, whatever the distance.
            const float size = glm::max(0.02f, 0.012f * glm::distance(p, view.camera_position));
            markers.items.push_back({Mesh::box(), &marker,
                                     glm::scale(glm::translate(Mat4(1.0f), p), Vec3(size)), false,
                                     false, false});
        }
        contacts_.build(markers);
        if (GlProgram* program = scene_program(false, false, 0)) {
            contact_buffer_.fill(GL_ARRAY_BUFFER, contacts_.instances.data(),
                                 contacts_.instances.size() * sizeof(BatchInstance));
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            set_frame_uniforms(*program, view, false, 0);
            program->set("u_fog_range", Vec2(1e9f, 2e9f));
            for (const BatchDraw& d : contacts_.draws) {
                draw_instances(d, contact_buffer_.id(), d.first_instance, d.instance_count);
                ++stats.draw_calls;
            }
            glEnable(GL_DEPTH_TEST);
        }
        glBindVertexArray(0);
    }
    return stats;
}

// Into the shadow map, with the shadow program and its state: the same for the warm-up's
// draw as for every frame's, so that the warm-up builds what the frames will use.
void GlSceneRenderer::begin_shadow_pass(const Mat4& light_view_projection) {
    shadow_map_->begin();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow_.use();
    shadow_.set("u_light_view_projection", light_view_projection);
}

void GlSceneRenderer::draw_shadows(const SceneView& view, SceneStats& stats) {
    shadow_map_->fit(view.camera_position, view.camera_forward, view.sun.direction,
                     view.sun.shadow_distance);
    begin_shadow_pass(shadow_map_->light_view_projection());
    // The same meshes and instances as the lit pass, with the shadow program; only what
    // lies inside the shadow map's box can cast into it, and only what is wider than about a
    // texel of the map casts a shadow it can hold.
    const float smallest = kSpeckTexels / static_cast<float>(shadow_map_->size());
    for (const BatchDraw& d : batch_.draws) {
        if (d.cast_shadows && !d.transparent) {
            stats.draw_calls += draw_visible(d, shadow_map_->light_view_projection(), smallest);
        }
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlSceneRenderer::set_frame_uniforms(GlProgram& program, const SceneView& view, bool shadows,
                                         int lights) {
    program.use();
    program.set("u_view_projection", view.projection * view.view);
    program.set("u_shadow_matrix", shadows ? shadow_map_->texture_matrix() : Mat4(1.0f));
    program.set("u_shadow_texel", 1.0f / static_cast<float>(shadow_map_->size()));
    program.set("u_sun_direction", glm::normalize(view.sun.direction));
    program.set("u_sun_color", view.sun.color * view.sun.intensity);
    const float ambient = view.sun.ambient_intensity;
    program.set("u_ambient_sky", view.sun.ambient_sky * ambient);
    program.set("u_ambient_ground", view.sun.ambient_ground * ambient);
    program.set("u_camera_position", view.camera_position);
    program.set("u_fog_color", view.sun.sky_horizon);
    program.set("u_fog_range",
                Vec2(view.sun.fog_start, glm::max(view.sun.fog_end, view.sun.fog_start + 0.01f)));
    for (int i = 0; i < lights; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const bool used = k < view.lights.size();
        const LightItem light = used ? view.lights[k] : LightItem{};
        const std::string index = "[" + std::to_string(i) + "]";
        const Vec3 color = used ? light.color * light.intensity : Vec3(0.0f);
        glUniform3fv(program.location(("u_light_position" + index).c_str()), 1, &light.position.x);
        glUniform3fv(program.location(("u_light_color" + index).c_str()), 1, &color.x);
        glUniform1f(program.location(("u_light_range" + index).c_str()), used ? light.range : 1.0f);
    }
}

void GlSceneRenderer::draw_batch(const SceneView& view, int height, SceneStats& stats) {
    set_opaque_state();

    const bool shadows = view.sun.shadows && view.sun.intensity > 0.0f;
    const int lights = light_slots(view.lights.size());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_map_->texture());
    glActiveTexture(GL_TEXTURE0);

    GlProgram* current = nullptr;
    bool sky_drawn = false;
    const Mat4 view_projection = view.projection * view.view;
    // Far pieces smaller than a pixel or two are left out (see SceneBatch::visible_runs).
    const float smallest = kSpeckPixels / static_cast<float>(std::max(height, 1));
    for (const BatchDraw& draw : batch_.draws) {
        if (draw.transparent && !sky_drawn) {
            // The sky goes behind the opaque scene and in front of nothing transparent.
            draw_sky(view);
            sky_drawn = true;
            current = nullptr;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        GlProgram* program = scene_program(draw.texture != nullptr, shadows, lights);
        if (program == nullptr) {
            continue;
        }
        if (program != current) {
            set_frame_uniforms(*program, view, shadows, lights);
            current = program;
        }
        if (draw.texture) {
            glBindTexture(GL_TEXTURE_2D, textures_.get(draw.texture));
        }
        glFrontFace(draw.mirrored ? GL_CCW : GL_CW);
        stats.draw_calls += draw_visible(draw, view_projection, smallest);
    }
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    if (!sky_drawn) {
        draw_sky(view);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
}

void GlSceneRenderer::draw_sky(const SceneView& view) {
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.use();
    sky_.set("u_inverse_view_projection", glm::inverse(view.projection * view.view));
    sky_.set("u_camera_position", view.camera_position);
    sky_.set("u_horizon", view.sun.sky_horizon);
    sky_.set("u_zenith", view.sun.sky_zenith);
    sky_.set("u_sun_direction", glm::normalize(view.sun.direction));
    sky_.set("u_sun_color", view.sun.color * view.sun.intensity);
    sky_.set("u_skyline", view.sun.skyline);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

}  // namespace kb
