#include "engine/render/render_system.h"

#include "engine/render/gl_api.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/gl_canvas_renderer.h"
#include "engine/render/gl_edge_smoothing.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_scene_renderer.h"
#include "engine/render/gl_scene_target.h"
#include "engine/render/gl_texture_cache.h"
#include "engine/render/scene_view.h"

namespace kb {

struct RenderSystem::Backend {
    GlTextureCache textures;
    GlSceneRenderer scene{textures};
    GlCanvasRenderer canvas_renderer{textures};
    GlSceneTarget scene_target;
    GlEdgeSmoothing edge_smoothing;
    GLsync frame_fence = nullptr;  // set when the last presented frame was handed over
    bool ready = false;

    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    ~Backend() {
        if (frame_fence != nullptr) {
            glDeleteSync(frame_fence);
        }
    }
};

RenderSystem::RenderSystem(Engine& engine)
    : engine_(engine), backend_(std::make_unique<Backend>()) {}

RenderSystem::~RenderSystem() = default;

bool RenderSystem::init(std::string* error) {
    if (!backend_) {
        backend_ = std::make_unique<Backend>();
    }
    const bool es = gl_context_is_es();
    if (gl_context_version() < (es ? 30 : 33)) {
        if (error != nullptr) {
            *error = std::string(es ? "OpenGL ES 3.0" : "OpenGL 3.3") +
                     " is needed, this context has " + gl_description();
        }
        return false;
    }
    std::string font_error;
    if (!atlas_.load_fonts(&font_error)) {
        log_error(font_error);
    }
    if (!backend_->scene.init(error) || !backend_->canvas_renderer.init(error)) {
        return false;
    }
    backend_->ready = true;
    set_quality(quality_);
    return true;
}

void RenderSystem::set_quality(const RenderQuality& quality) {
    quality_ = quality;
    quality_.samples = std::max(quality_.samples, 0);
    if (!(quality_.scene_scale > 0.1f && quality_.scene_scale <= 1.0f)) {
        quality_.scene_scale = 1.0f;
    }
    if (quality_.samples > 0) {
        quality_.scene_scale = 1.0f;  // samples resolve only at the window's size
    }
    if (backend_ && backend_->ready) {
        backend_->scene.set_shadow_quality(quality_.shadow_taps, quality_.shadow_map_size,
                                           quality_.shadow_interval);
        // Where the 3D view will be drawn: its own target with samples or a resolution of its
        // own, else the window (as render() decides).
        backend_->scene.set_target_kind(quality_.samples,
                                        quality_.samples > 0 || quality_.scene_scale < 1.0f);
        if (programs_ready_) {
            // Another kind of target or shadow filter: the programs it uses are drawn with
            // once again over the next frames (at once where nothing changed).
            programs_ready_ = false;
            warm_up_since_ = std::chrono::steady_clock::now();
            warm_up_ms_ = 0.0;
        }
    }
}

void RenderSystem::set_scene_scale(float scale) {
    if (quality_.samples == 0 && scale > 0.1f && scale <= 1.0f) {
        quality_.scene_scale = scale;
    }
}

#ifdef __EMSCRIPTEN__
namespace {

// clang-format off
// A browser names itself as the renderer; the drawing device behind it (a graphics card or
// a software rasteriser) comes from its debug extension, where the browser gives it.
EM_JS(char*, browser_gpu_name, (), {
    var info = GLctx ? GLctx.getExtension("WEBGL_debug_renderer_info") : null;
    return allocateUTF8(info ? String(GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL) || "") : "");
});
// clang-format on

}  // namespace
#endif

std::string RenderSystem::gl_renderer() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = renderer != nullptr ? renderer : "";
#ifdef __EMSCRIPTEN__
    char* gpu = browser_gpu_name();
    if (gpu != nullptr && gpu[0] != '\0') {
        name += std::string(" (") + gpu + ")";
    }
    std::free(gpu);
#endif
    return name;
}

std::string RenderSystem::gl_description() const {
    // Desktop drivers give a bare number ("4.5 (Core Profile) Mesa ..."), ES ones name it.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string text = version != nullptr ? version : "?";
    return (text.rfind("OpenGL", 0) == 0 ? text : "OpenGL " + text) + ", " + gl_renderer();
}

void RenderSystem::set_viewport_size(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

int RenderSystem::add_overlay(Overlay overlay) {
    const int id = next_overlay_++;
    overlays_.emplace_back(id, std::move(overlay));
    return id;
}

void RenderSystem::remove_overlay(int id) {
    std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

Canvas2D& RenderSystem::canvas() {
    return canvas_;
}

void RenderSystem::request_screenshot(const std::filesystem::path& file, ScreenshotDone done) {
    screenshots_.push_back({file, std::move(done)});
}

PixelImage RenderSystem::read_frame() const {
    PixelImage image(width_, height_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<Rgba8> rows(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows start at the bottom; images start at the top.
    for (int y = 0; y < height_; ++y) {
        const Rgba8* src =
            &rows[static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_)];
        std::copy(src, src + width_, &image.at(0, y));
    }
    for (Rgba8& p : image.pixels()) {
        p.a = 255;  // the window is opaque whatever the blending left in alpha
    }
    return image;
}

void RenderSystem::finish() {
    glFinish();
}

void RenderSystem::limit_frames_in_flight() {
#if defined(__EMSCRIPTEN__)
    // The browser paces frames itself, and WebGL refuses a client wait that would block.
#else
    if (!backend_ || !backend_->ready) {
        return;
    }
    if (backend_->frame_fence != nullptr) {
        // A second at most: a driver that never signals must not hang the game.
        constexpr GLuint64 kTimeoutNs = 1'000'000'000;
        glClientWaitSync(backend_->frame_fence, GL_SYNC_FLUSH_COMMANDS_BIT, kTimeoutNs);
        glDeleteSync(backend_->frame_fence);
    }
    backend_->frame_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

float RenderSystem::programs_progress() const {
    if (programs_ready_ || !backend_) {
        return 1.0f;
    }
    const int total = backend_->scene.programs_total();
    return total > 0
               ? static_cast<float>(backend_->scene.programs_built()) / static_cast<float>(total)
               : 1.0f;
}

void RenderSystem::warm_up() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (frames_rendered_ == 2) {
        warm_up_since_ = start;
        // Once the first frame is on the screen: the interface's programs, then every variant
        // of the scene's handed to the driver at once.
        backend_->canvas_renderer.prepare(nullptr);
        backend_->edge_smoothing.prepare();
        backend_->scene.start_programs();
    }
#ifdef __EMSCRIPTEN__
    // A browser that builds programs on threads of its own is asked each frame which are done;
    // one that cannot say builds them in turn, a few a frame, so that the page goes on
    // showing how far it is. A browser still building after 20 s is waited for.
    constexpr double kFrameBudgetMs = 40.0;  // a little over two frames at 60 Hz
    constexpr double kPollForMs = 20000.0;
    const bool poll =
        GlProgram::builds_in_background() &&
        std::chrono::duration<double, std::milli>(start - warm_up_since_).count() < kPollForMs;
#else
    // The desktop too, a few a frame, so that the window stays answered while a software
    // rasteriser makes each program's code.
    constexpr double kFrameBudgetMs = 40.0;
    const bool poll = false;
#endif
    programs_ready_ = backend_->scene.finish_programs(kFrameBudgetMs, poll);
    if (programs_ready_) {
        backend_->edge_smoothing.finish_prepared();
    }
    programs_at_ready_ = GlProgram::programs_started();
    warm_up_ms_ += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (programs_ready_) {
        const double wall_ms =
            std::chrono::duration<double, std::milli>(Clock::now() - warm_up_since_).count();
        log_info("Every shader program built, and each this quality uses drawn with once (" +
                 std::to_string(backend_->scene.programs_total()) + " programs, " +
                 std::to_string(static_cast<long>(wall_ms + 0.5)) + " ms, " +
                 std::to_string(static_cast<long>(warm_up_ms_ + 0.5)) +
                 " ms of it in the frames' work" +
                 (GlProgram::builds_in_background() ? ", built in parallel by the driver)" : ")"));
        if (!backend_->scene.program_error().empty()) {
            log_error("The 3D view cannot be drawn: " + backend_->scene.program_error());
        }
    }
}

void RenderSystem::render() {
    if (!backend_ || !backend_->ready) {
        return;
    }
    if (++frames_rendered_ >= 2 && !programs_ready_) {
        warm_up();
    } else if (programs_ready_ && GlProgram::programs_started() != programs_at_ready_) {
        // A program the warm-up missed: its first frame waited for it.
        programs_at_ready_ = GlProgram::programs_started();
        log_info("A shader program was built after the warm-up (" +
                 std::to_string(programs_at_ready_) + " built in all)");
    }
    if (engine_.scenes().load_count() != seen_scene_loads_) {
        // A new scene replaced the last one: free the textures of images that are gone.
        seen_scene_loads_ = engine_.scenes().load_count();
        backend_->textures.collect_garbage();
        backend_->scene.collect_garbage();
    }
    // The 2D layer is recorded first: when it covers the whole window, the 3D view is not drawn.
    Canvas2D& canvas = canvas_;
    canvas.begin_frame(width_, height_);
    for (auto& [id, overlay] : overlays_) {
        overlay(canvas);
    }
    const bool draw_scene = !canvas.covered();
    const SceneView view =
        draw_scene
            ? gather_scene_view(engine_, static_cast<float>(width_) / static_cast<float>(height_))
            : SceneView{};
    // The 3D view goes to its own target where it has samples or a resolution of its own
    // (and there is a 3D view: a menu with no camera is only cleared).
    int scene_width = width_;
    int scene_height = height_;
    if (quality_.scene_scale < 1.0f) {
        scene_width =
            std::max(1, static_cast<int>(static_cast<float>(width_) * quality_.scene_scale));
        scene_height =
            std::max(1, static_cast<int>(static_cast<float>(height_) * quality_.scene_scale));
    }
    // The first frame of a run goes straight to the window: scaling a smaller view up needs
    // a program of the driver's own, and the first frame is not to wait for it (unless the
    // frame is kept as a picture, which must look as every other).
    const bool first_on_screen = frames_rendered_ == 1 && !keep_last_frame_ && screenshots_.empty();
    const bool scene_shown = draw_scene && view.has_camera && !first_on_screen;
    // Edge smoothing where the view has no samples of its own; its target also scales up.
    const bool smoothed = scene_shown && quality_.smooth_edges && quality_.samples == 0 &&
                          backend_->edge_smoothing.bind(scene_width, scene_height);
    const bool own_target =
        smoothed || (scene_shown && (quality_.samples > 0 || scene_width != width_) &&
                     backend_->scene_target.bind(scene_width, scene_height, quality_.samples));
    if (!own_target) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        scene_width = width_;
        scene_height = height_;
    }
    glViewport(0, 0, scene_width, scene_height);
    glDepthMask(GL_TRUE);
    glClearColor(0.11f, 0.12f, 0.14f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    SceneStats s;
    if (draw_scene) {
        std::vector<Vec3> contacts;
        if (show_contacts_ && contact_source_) {
            contacts = contact_source_();
        }
        s = backend_->scene.draw(view, scene_width, scene_height,
                                 show_contacts_ ? &contacts : nullptr);
    }
    // A shade the interface lays over the whole 3D view (the menu's) goes onto the view at
    // its own resolution, before the scale-up, rather than onto every pixel of the window.
    // Not with samples (each would be shaded) nor before edge smoothing (which would then
    // find other edges).
    const bool shade_drawn =
        own_target && !smoothed && quality_.samples == 0 &&
        backend_->canvas_renderer.draw_shade(canvas, width_, height_, scene_width, scene_height);
    if (smoothed) {
        backend_->edge_smoothing.present(0, width_, height_);
    } else if (own_target) {
        backend_->scene_target.present(0, width_, height_);
    }
    glViewport(0, 0, width_, height_);

    stats_.draw_calls =
        s.draw_calls + backend_->canvas_renderer.draw(canvas, width_, height_, shade_drawn);
    stats_.vertices = s.vertices;
    stats_.canvas_quads = static_cast<int>(canvas.quads().size());
    stats_.canvas_redrawn = backend_->canvas_renderer.redrew();
    stats_.instance_bytes_sent = s.instance_bytes_sent;

    if (keep_last_frame_ || !screenshots_.empty()) {
        PixelImage frame = read_frame();
        for (Screenshot& shot : screenshots_) {
            std::string error;
            const bool ok = frame.write_png(shot.file, &error);
            const std::string message = ok ? "Saved screenshot " + shot.file.string() : error;
            if (ok) {
                log_info(message);
            } else {
                log_error(message);
            }
            if (shot.done) {
                shot.done(ok, message);
            }
        }
        screenshots_.clear();
        if (keep_last_frame_) {
            last_frame_ = std::move(frame);
        }
    }
}

void RenderSystem::shutdown() {
    backend_.reset();
}

}  // namespace kb
