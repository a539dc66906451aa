#pragma once
// The renderer as an engine system: at the end of every frame it draws the scene's active
// objects from the current camera (sky, sun with shadows, ambient and point lights), then
// the 2D canvas that overlays fill (the UI and the like), and keeps screenshot requests.
// Needs an OpenGL 3.3 core or OpenGL ES 3.0 context made current by the window; this header
// uses no GL types.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math_types.h"
#include "engine/render/canvas_2d.h"
#include "engine/render/pixel_image.h"
#include "engine/render/render_quality.h"

namespace kb {

class Engine;

struct RenderStats {
    int draw_calls = 0;
    int vertices = 0;
    int canvas_quads = 0;
    // Whether this frame drew the interface again (else its layer from an earlier frame was
    // laid over the 3D view as it was).
    bool canvas_redrawn = false;
    // Bytes of instance data sent for the 3D view this frame.
    std::size_t instance_bytes_sent = 0;
};

class RenderSystem : public EngineSystem {
  public:
    using Overlay = std::function<void(Canvas2D&)>;
    using ContactSource = std::function<std::vector<Vec3>()>;
    using ScreenshotDone = std::function<void(bool ok, const std::string& message)>;

    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;

    // Compiles the shaders and makes the GPU resources. False with the reason if the
    // context cannot do what the renderer needs.
    bool init(std::string* error);
    // Driver and version, for the log.
    std::string gl_description() const;

    // How finely to draw (high until set). Needs init() first.
    void set_quality(const RenderQuality& quality);
    const RenderQuality& quality() const { return quality_; }
    // The 3D view's resolution against the window's (from 0.1 to 1; only without samples).
    void set_scene_scale(float scale);
    // The GL renderer's name (which tells a software rasteriser).
    std::string gl_renderer() const;

    // The drawable size in pixels; the window sets it before each frame.
    void set_viewport_size(int width, int height);
    int viewport_width() const { return width_; }
    int viewport_height() const { return height_; }

    // 2D drawers run every frame after the 3D view, in the order added; the id removes one.
    int add_overlay(Overlay overlay);
    void remove_overlay(int id);
    Canvas2D& canvas();

    // Physics contact markers, drawn through everything while shown.
    void set_contact_source(ContactSource source) { contact_source_ = std::move(source); }
    void set_show_contacts(bool show) { show_contacts_ = show; }
    bool show_contacts() const { return show_contacts_; }

    // Writes the next frame drawn to a PNG; `done` (if given) hears the outcome, which is
    // also logged.
    void request_screenshot(const std::filesystem::path& file, ScreenshotDone done = {});
    // Keeps a copy of every frame drawn (for a screenshot of the last frame of a run).
    void set_keep_last_frame(bool keep) { keep_last_frame_ = keep; }
    const std::optional<PixelImage>& last_frame() const { return last_frame_; }
    // Reads the frame just drawn (before it is presented).
    PixelImage read_frame() const;

    // Waits until the GPU has finished drawing (for measurements).
    void finish();
    // Called once a frame is presented: waits for the frame before it to be finished, so
    // that at most one frame is in flight and the driver's queue (and memory) stays flat.
    void limit_frames_in_flight();
    // Whether every program any frame can use is built: the renderer builds them from its
    // second frame on (the first needs only its own), all in that frame on the desktop, over
    // the frames that follow in a browser (which may build them on threads of its own), so
    // that once this is true no frame stops to build one. The share built, from 0 to 1.
    bool programs_ready() const { return programs_ready_; }
    float programs_progress() const;
    // Frees the GPU resources while the context still exists; drawing stops.
    void shutdown();
    const RenderStats& stats() const { return stats_; }

    void render() override;

  private:
    struct Backend;
    // Builds the programs not built yet, as far as this frame goes (see programs_ready()).
    void warm_up();
    struct Screenshot {
        std::filesystem::path file;
        ScreenshotDone done;
    };

    Engine& engine_;
    std::unique_ptr<Backend> backend_;
    GlyphAtlas atlas_;
    Canvas2D canvas_{atlas_};
    int width_ = 1280;
    int height_ = 720;
    std::vector<std::pair<int, Overlay>> overlays_;
    int next_overlay_ = 1;
    ContactSource contact_source_;
    bool show_contacts_ = false;
    std::vector<Screenshot> screenshots_;
    bool keep_last_frame_ = false;
    long frames_rendered_ = 0;
    bool programs_ready_ = false;
    double warm_up_ms_ = 0.0;  // spent in the frames that built programs
    std::chrono::steady_clock::time_point warm_up_since_;
    long programs_at_ready_ = 0;  // programs started in all when the warm-up ended
    std::optional<PixelImage> last_frame_;
    RenderStats stats_;
    RenderQuality quality_;
    int seen_scene_loads_ = 0;
};

}  // namespace kb
