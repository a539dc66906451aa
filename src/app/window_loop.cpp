#include "app/window_loop.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "app/options.h"
#include "engine/audio/generated_sounds.h"
#include "engine/audio/openal_output.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_system.h"
#include "engine/render/resolution_governor.h"
#include "engine/window/event_pump.h"
#include "engine/window/window.h"

namespace kb {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
// A real frame longer than this (a stall, a breakpoint) counts as this long.
constexpr float kLongestFrame = 0.25f;

// Milliseconds since this process started, from the kernel's record of its start.
double ms_since_process_start() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (start time in clock ticks after boot) comes after the name in parentheses.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::size_t pos = close + 2;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field) {
        pos = text.find(' ', pos);
        if (pos != std::string::npos) {
            ++pos;
        }
    }
    if (pos == std::string::npos) {
        return -1.0;
    }
    const double start_ticks = std::strtod(text.c_str() + pos, nullptr);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
    return now_ms - start_ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Checks before any frame is drawn that the screenshot can be written where asked.
bool screenshot_path_usable(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        why = file.string() + " is a folder";
        return false;
    }
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, ec)) {
        why = "the folder " + folder.string() + " does not exist";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0 ||
        (std::filesystem::exists(file, ec) && ::access(file.c_str(), W_OK) != 0)) {
        why = "no permission to write in " + folder.string();
        return false;
    }
    return true;
}

}  // namespace

int run_window_loop(Engine& engine, const Options& options, const WindowLoopHooks& hooks) {
    const bool shooting = !options.screenshot.empty();
    const bool fixed_clock = options.headless;
    if (shooting) {
        std::string why;
        if (!screenshot_path_usable(options.screenshot, why)) {
            std::fprintf(stderr, "kerbside: cannot write the screenshot %s: %s\n",
                         options.screenshot.c_str(), why.c_str());
            return 2;
        }
    }
    if (options.headless) {
        // No window at all: the offscreen driver draws with no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    WindowSettings settings;
    settings.offscreen = options.headless;
    settings.offscreen_fallback = shooting;
    if (hooks.configure_window) {
        hooks.configure_window(settings);
    }
    std::string error;
    std::unique_ptr<Window> window = Window::open(settings, &error);
    if (!window) {
        std::fprintf(stderr, "kerbside: %s%s\n", error.c_str(),
                     shooting ? "" : " (run with --headless to play with no window)");
        return 1;
    }
    RenderSystem& render = engine.add_system<RenderSystem>(engine);
    // The renderer lives in the engine, the context in the window: GPU resources go first.
    struct ShutdownRenderer {
        RenderSystem& render;
        ~ShutdownRenderer() { render.shutdown(); }
    } shutdown_renderer{render};
    if (!render.init(&error)) {
        std::fprintf(stderr, "kerbside: cannot draw: %s\n", error.c_str());
        return 1;
    }
    log_info("Drawing with OpenGL " + render.gl_description() + " (" + window->video_driver() +
             ")");
    const QualityLevel quality = choose_quality(options.quality, render.gl_renderer());
    render.set_quality(quality_settings(quality));
    // On a machine that needed the low setting, the 3D view's resolution follows the frame
    // rate (not for pictures on the fixed clock, which must come out the same every time).
    std::optional<ResolutionGovernor> governor;
    if (options.quality == "auto" && quality == QualityLevel::Low && !fixed_clock && !shooting) {
        governor.emplace(0.5f, render.quality().scene_scale);
    }
    log_info(std::string("Drawing quality ") + quality_name(quality) +
             (options.quality == "auto"
                  ? (is_software_renderer(render.gl_renderer()) ? " (auto: a software rasteriser)"
                                                                : " (auto: a graphics card)")
                  : ""));
    render.set_keep_last_frame(shooting);

    std::unique_ptr<OpenAlOutput> sound =
        options.headless ? OpenAlOutput::silent() : OpenAlOutput::open();
    if (sound->has_device()) {
        for (const NamedSound& s : make_game_sounds()) {
            sound->add_buffer(s.name, s.sound);
        }
    }
    if (hooks.on_ready) {
        hooks.on_ready(render, *sound);
    }

    EventPump pump(*window);
    if (hooks.on_devices) {
        hooks.on_devices(pump.has_accelerometer());
    }
    FrameLimiter limiter;
    FramePolicy policy;
    const double requested_fps = options.fps.value_or(0.0);
    window->set_vsync(policy.vsync);
    limiter.set_target_fps(pacing_rate(policy, requested_fps, window->refresh_rate()));

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frame = 0;
    double clock = 0.0;  // seconds of the loop's own clock
    bool first_frame_drawn = false;
    bool was_minimised = false;
    while (!engine.quit_requested()) {
        if (options.frames && frame >= *options.frames) {
            break;
        }
        if (options.seconds && clock >= *options.seconds) {
            break;
        }
        if (shooting && !options.frames && !options.seconds && !hooks.before_frame && frame >= 1) {
            break;  // a screenshot with no length given is of the first frame
        }
        FrameEvents events = pump.poll();
        if (events.quit) {
            engine.request_quit();
            break;
        }
        if (events.toggle_fullscreen) {
            window->toggle_fullscreen();
        }
        if (events.toggle_contacts) {
            render.set_show_contacts(!render.show_contacts());
        }
        if (hooks.frame_policy) {
            const FramePolicy wanted = hooks.frame_policy();
            if (!(wanted == policy)) {
                policy = wanted;
                window->set_vsync(policy.vsync);
                limiter.set_target_fps(pacing_rate(policy, requested_fps, window->refresh_rate()));
            }
        }
        if (!fixed_clock && !window->offscreen() && window->minimised()) {
            // Nothing to see: the game waits for the window to come back, costing nothing.
            sound->set_paused(true);
            while (window->minimised() && !engine.quit_requested()) {
                if (pump.wait(250).quit) {
                    engine.request_quit();
                }
            }
            sound->set_paused(false);
            was_minimised = true;
            limiter.reset();
            last = Clock::now();
            continue;
        }
        if (was_minimised) {
            events.focus_lost = true;
            was_minimised = false;
        }
        if (hooks.on_input) {
            hooks.on_input(events);
        }
        if (hooks.before_frame && !hooks.before_frame()) {
            break;
        }

        float dt = kFixedFrame;
        if (!fixed_clock) {
            const auto now = Clock::now();
            dt = std::min(std::chrono::duration<float>(now - last).count(), kLongestFrame);
            last = now;
        }
        const PixelSize drawable = window->drawable_size();
        render.set_viewport_size(drawable.width, drawable.height);
        if (hooks.on_resize) {
            hooks.on_resize(drawable.width, drawable.height);
        }
        engine.step(dt);
        if (!first_frame_drawn) {
            render.finish();
            first_frame_drawn = true;
            const double ms = ms_since_process_start();
            if (ms >= 0) {
                log_info("First frame drawn " + std::to_string(static_cast<long>(ms)) +
                         " ms after the start");
            }
        }
        if (Camera* camera = Camera::current(engine)) {
            sound->set_listener_pose(camera->transform().position(),
                                     camera->transform().rotation());
        }
        sound->update();
        window->swap();
        render.limit_frames_in_flight();
        ++frame;
        clock += dt;
        if (!fixed_clock) {
            const auto slept = limiter.wait();
            if (governor && limiter.target_fps() > 0) {
                const double slot = 1.0 / limiter.target_fps();
                const float scale = governor->frame_done(
                    static_cast<float>(1.0 - std::chrono::duration<double>(slept).count() / slot));
                if (scale != render.quality().scene_scale) {
                    render.set_scene_scale(scale);
                    log_info("3D view at " +
                             std::to_string(static_cast<int>(scale * 100.0f + 0.5f)) +
                             " % of the window's resolution to hold the frame rate");
                }
            }
        }
    }
    log_info("Stopped after " + std::to_string(frame) + " frames");

    int code = 0;
    if (shooting) {
        if (!render.last_frame()) {
            std::fprintf(stderr, "kerbside: no frame was drawn, so there is no screenshot\n");
            code = 1;
        } else if (!render.last_frame()->write_png(options.screenshot, &error)) {
            std::fprintf(stderr, "kerbside: %s\n", error.c_str());
            code = 1;
        } else {
            log_info("Saved screenshot " + options.screenshot.string());
        }
    }
    if (hooks.on_window_closing) {
        hooks.on_window_closing(*window);
    }
    if (hooks.on_shutdown) {
        hooks.on_shutdown();
    }
    return code;
}

}  // namespace kb
