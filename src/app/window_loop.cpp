#include "app/window_loop.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/options.h"
#include "app/start_problem.h"
#include "engine/audio/generated_sounds.h"
#include "engine/audio/openal_output.h"
#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_system.h"
#include "engine/render/resolution_governor.h"
#include "engine/store/browser_save_sync.h"
#include "engine/store/progress_file.h"
#include "engine/store/store.h"
#include "engine/window/event_pump.h"
#include "engine/window/frame_times.h"
#include "engine/window/window.h"

#ifdef __EMSCRIPTEN__
// clang-format off
// (JavaScript: the formatter would split its operators.)
// Whether the page is held upright: the same test as the page's "turn your phone" notice.
EM_JS(int, page_upright, (), {
    return window.matchMedia && window.matchMedia("(orientation: portrait)").matches ? 1 : 0;
});
// How far the game is in building its shader programs, for the page's loading bar, which
// stays over the game until they are all built.
EM_JS(void, page_shaders_built, (float share), {
    if (Module.kerbsideShadersBuilt) Module.kerbsideShadersBuilt(share);
});
// clang-format on
#endif

namespace kb {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
// A real frame longer than this (a stall, a breakpoint, a tab brought back) counts as this
// long: as long as the physics can catch up on in one frame, so that the game's clock, its
// timers and the world stay together through a stall. Every frame shorter than this counts
// in full, so a machine that holds a few frames a second still plays at the right speed
// rather than in slow motion.
constexpr float kLongestFrame = GameTime::kFixedDelta * GameTime::kMaxStepsPerFrame;
// How long the loop waits for the saves still on their way to the disk when the window is
// hidden or closed: long enough for a busy disk, short enough not to hold up the close.
constexpr int kSaveFlushWaitMs = 2000;

// Milliseconds since this process started, from the kernel's record of its start (in the
// browser, since the page began to load).
double ms_since_process_start() {
#ifdef __EMSCRIPTEN__
    return emscripten_get_now();  // the page's clock, which starts as the page opens
#endif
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

// The loop's state between frames: the desktop runs frame() in a loop of its own, the
// browser calls it once per display refresh.
class WindowLoop {
  public:
    WindowLoop(Engine& engine, const Options& options, WindowLoopHooks hooks)
        : engine_(engine), options_(options), hooks_(std::move(hooks)) {}
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;
    ~WindowLoop() {
        if (render_ != nullptr) {
            // The renderer lives in the engine, the context in the window: GPU resources go
            // first.
            render_->shutdown();
        }
    }

    // Opens the window, the renderer and the sound; an exit code if that failed.
    std::optional<int> open();
    // Runs one frame; false when the loop is over and finish() is due.
    bool frame();
    // After the last frame: the screenshot, the hooks; returns the exit code.
    int finish();

#ifdef __EMSCRIPTEN__
    // The browser's tab was hidden or shown again.
    void set_hidden(bool hidden);
    // While the page is taller than it is wide (a phone held upright, where the page asks
    // to turn it and hides the game), the game's clock stands still: the splash and the
    // drive wait, with no pause panel of their own.
    void hold_while_upright();
#endif

  private:
    // Hands the share of its slot the frame used to the resolution governor, and draws the 3D
    // view at the scale it answers.
    void follow_frame_rate(float busy);
    // Waits (at most kSaveFlushWaitMs) for the saves the writer still holds to reach the disk.
    void flush_saves();
    // The last attempt at saving before the window closes; changes that still cannot be
    // written are told to the player in a message over the window.
    void save_before_closing();

    Engine& engine_;
    const Options& options_;
    const WindowLoopHooks hooks_;
    bool shooting_ = false;
    bool fixed_clock_ = false;
    std::unique_ptr<Window> window_;
    RenderSystem* render_ = nullptr;
    std::optional<ResolutionGovernor> governor_;
    std::unique_ptr<OpenAlOutput> sound_;
    std::unique_ptr<EventPump> pump_;
    FrameLimiter limiter_;
    FramePolicy policy_;
    double requested_fps_ = 0.0;
    std::chrono::steady_clock::time_point last_;
    long frame_ = 0;
    // From the end of one frame (its wait included) to the end of the next, after the first.
    FrameTimes frame_times_;
    std::chrono::steady_clock::time_point frame_ended_{};
    double clock_ = 0.0;  // seconds of the loop's own clock
    bool first_frame_drawn_ = false;
    bool was_minimised_ = false;
#ifdef __EMSCRIPTEN__
    long rate_frames_ = 0;
    double rate_work_ = 0.0;     // seconds spent in the frames themselves
    double rate_longest_ = 0.0;  // the longest time from one frame's end to the next's
    std::chrono::steady_clock::time_point rate_frame_end_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point rate_since_ = std::chrono::steady_clock::now();
#endif
};

std::optional<int> WindowLoop::open() {
    shooting_ = !options_.screenshot.empty();
    fixed_clock_ = options_.headless;
    if (shooting_) {
        std::string why;
        if (!screenshot_path_usable(options_.screenshot, why)) {
            std::fprintf(stderr, "kerbside: cannot write the screenshot %s: %s\n",
                         options_.screenshot.c_str(), why.c_str());
            return 2;
        }
    }
    if (options_.headless) {
        // No window at all: the offscreen driver draws with no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    WindowSettings settings;
    settings.offscreen = options_.headless;
    settings.offscreen_fallback = shooting_;
    if (hooks_.configure_window) {
        hooks_.configure_window(settings);
    }
    // A player who started the game from a menu sees why it did not start in a box; runs
    // that draw nowhere (headless, screenshots) and scripts say it on stderr and in the log.
    const bool may_show_box = !options_.headless && !shooting_ && options_.script.empty();
    std::string error;
    WindowFailure failure = WindowFailure::None;
    window_ = Window::open(settings, &error, &failure);
    if (!window_) {
        return report_start_problem(
            failure == WindowFailure::NoDisplay ? no_display(error) : no_graphics(error),
            may_show_box && failure != WindowFailure::NoDisplay);
    }
    render_ = &engine_.add_system<RenderSystem>(engine_);
    if (!render_->init(&error)) {
        return report_start_problem(no_graphics("cannot draw: " + error), may_show_box);
    }
    RenderSystem& render = *render_;
    log_info("Drawing with " + render.gl_description() + " (" + window_->video_driver() + ")");
    const QualityLevel quality = choose_quality(options_.quality, render.gl_renderer());
    render.set_quality(quality_settings(quality));
    // On a machine that needed the low setting, the 3D view's resolution follows the frame
    // rate (not for pictures on the fixed clock, which must come out the same every time).
    if (options_.quality == "auto" && quality == QualityLevel::Low && !fixed_clock_ && !shooting_) {
        governor_.emplace(0.5f, render.quality().scene_scale);
        log_info("The 3D view follows the frame rate, from 50 to " +
                 std::to_string(static_cast<int>(render.quality().scene_scale * 100.0f + 0.5f)) +
                 " % of the window's resolution");
    }
    log_info(std::string("Drawing quality ") + quality_name(quality) +
             (options_.quality == "auto"
                  ? (is_software_renderer(render.gl_renderer()) ? " (auto: a software rasteriser)"
                                                                : " (auto: a graphics card)")
                  : ""));
    render.set_keep_last_frame(shooting_);

    sound_ = options_.headless ? OpenAlOutput::silent() : OpenAlOutput::open();
    if (sound_->has_device()) {
        for (const NamedSound& s : make_game_sounds()) {
            sound_->add_buffer(s.name, s.sound);
        }
    }
    if (hooks_.on_ready) {
        hooks_.on_ready(render, *sound_);
    }

    pump_ = std::make_unique<EventPump>(*window_);
    if (hooks_.on_devices) {
        hooks_.on_devices(pump_->has_accelerometer());
    }
    requested_fps_ = options_.fps.value_or(0.0);
    window_->set_vsync(policy_.vsync);
    limiter_.set_target_fps(pacing_rate(policy_, requested_fps_, window_->refresh_rate()));
    last_ = std::chrono::steady_clock::now();
    return std::nullopt;
}

bool WindowLoop::frame() {
    using Clock = std::chrono::steady_clock;
    RenderSystem& render = *render_;
    if (engine_.quit_requested()) {
        return false;
    }
    if (options_.frames && frame_ >= *options_.frames) {
        return false;
    }
    if (options_.seconds && clock_ >= *options_.seconds) {
        return false;
    }
    if (shooting_ && !options_.frames && !options_.seconds && !hooks_.before_frame && frame_ >= 1) {
        return false;  // a screenshot with no length given is of the first frame
    }
    FrameEvents events = pump_->poll();
    if (events.quit) {
        engine_.request_quit();
        return false;
    }
    if (events.toggle_fullscreen) {
        window_->toggle_fullscreen();
    }
    if (events.toggle_contacts) {
        render.set_show_contacts(!render.show_contacts());
    }
    if (hooks_.follow_display) {
        hooks_.follow_display(*window_, render);
    }
    if (hooks_.frame_policy) {
        const FramePolicy wanted = hooks_.frame_policy();
        if (!(wanted == policy_)) {
            policy_ = wanted;
            window_->set_vsync(policy_.vsync);
            limiter_.set_target_fps(pacing_rate(policy_, requested_fps_, window_->refresh_rate()));
        }
    }
#ifndef __EMSCRIPTEN__
    if (!fixed_clock_ && !window_->offscreen() && window_->minimised()) {
        // Nothing to see: the game waits for the window to come back, costing nothing. The
        // window may be closed from here without another frame: the saves go to disk now.
        sound_->set_paused(true);
        flush_saves();
        while (window_->minimised() && !engine_.quit_requested()) {
            if (pump_->wait(250).quit) {
                engine_.request_quit();
            }
        }
        sound_->set_paused(false);
        was_minimised_ = true;
        limiter_.reset();
        last_ = Clock::now();
        frame_ended_ = last_;  // the time away is no frame
        return true;
    }
#endif
    if (was_minimised_) {
        events.focus_lost = true;
        was_minimised_ = false;
    }
    if (hooks_.on_input) {
        hooks_.on_input(events);
    }
    if (hooks_.before_frame && !hooks_.before_frame()) {
        return false;
    }

    // Until every shader program is built (behind the first frame, and in a browser behind
    // the page's loading bar) the game's clock stands still, so that the splash is not spent
    // while the programs are built and the time they took is no frame of the game's.
    const bool building_programs = !render.programs_ready();
    float dt = requested_fps_ > 0.0 ? static_cast<float>(1.0 / requested_fps_) : kFixedFrame;
    if (!fixed_clock_) {
        const auto now = Clock::now();
        dt = building_programs
                 ? 0.0f
                 : std::min(std::chrono::duration<float>(now - last_).count(), kLongestFrame);
        last_ = now;
    }
    if (hooks_.longest_frame) {
        if (const std::optional<double> longest = hooks_.longest_frame()) {
            dt = std::min(dt, static_cast<float>(*longest));
        }
    }
#ifdef __EMSCRIPTEN__
    hold_while_upright();
#endif
    const PixelSize drawable = window_->drawable_size();
    render.set_viewport_size(drawable.width, drawable.height);
    if (hooks_.on_resize) {
        hooks_.on_resize(drawable.width, drawable.height);
    }
    engine_.step(dt);
    if (building_programs && !fixed_clock_) {
        last_ = Clock::now();  // the building is not counted in the next frame's time
    }
#ifdef __EMSCRIPTEN__
    if (building_programs) {
        page_shaders_built(render.programs_progress());
    }
#endif
    if (!first_frame_drawn_) {
        render.finish();
        first_frame_drawn_ = true;
        const double ms = ms_since_process_start();
        if (ms >= 0) {
            log_info("First frame drawn " + std::to_string(static_cast<long>(ms)) +
                     " ms after the start");
        }
    }
    if (Camera* camera = Camera::current(engine_)) {
        sound_->set_listener_pose(camera->transform().position(), camera->transform().rotation());
    }
    sound_->update();
    window_->swap();
    render.limit_frames_in_flight();
    ++frame_;
    clock_ += dt;
#ifdef __EMSCRIPTEN__
    if (governor_) {
        // The page paces the frames and leaves no time to sleep: a frame that comes one
        // 60 Hz refresh after the last counts as using most of its slot, a later one as
        // having none to spare (the faster refresh of a screen without vertical sync shows
        // room to spare).
        constexpr float kShareOfARefresh = 0.85f;
        follow_frame_rate(dt * 60.0f * kShareOfARefresh);
    }
    // The page has no benchmark of its own: the log tells how smoothly it runs.
    const auto now = Clock::now();
    ++rate_frames_;
    rate_work_ += std::chrono::duration<double>(now - last_).count();
    rate_longest_ =
        std::max(rate_longest_, std::chrono::duration<double>(now - rate_frame_end_).count());
    rate_frame_end_ = now;
    const double span = std::chrono::duration<double>(now - rate_since_).count();
    if (span >= 5.0) {
        log_info("Frame rate " + std::to_string(static_cast<int>(rate_frames_ / span + 0.5)) +
                 " fps over the last " + std::to_string(static_cast<int>(span + 0.5)) + " s (" +
                 std::to_string(static_cast<int>(rate_work_ * 1000.0 / rate_frames_ + 0.5)) +
                 " ms of work a frame, the longest frame " +
                 std::to_string(static_cast<int>(rate_longest_ * 1000.0 + 0.5)) + " ms)");
        rate_frames_ = 0;
        rate_work_ = 0.0;
        rate_longest_ = 0.0;
        rate_since_ = now;
    }
#endif
#ifndef __EMSCRIPTEN__
    // The browser paces frames by the display itself.
    if (!fixed_clock_) {
        const auto slept = limiter_.wait();
        if (governor_ && limiter_.target_fps() > 0) {
            const double slot = 1.0 / limiter_.target_fps();
            follow_frame_rate(
                static_cast<float>(1.0 - std::chrono::duration<double>(slept).count() / slot));
        }
    }
#endif
    const auto ended = Clock::now();
    if (frame_ > 1) {
        frame_times_.add(std::chrono::duration<double, std::milli>(ended - frame_ended_).count());
    }
    frame_ended_ = ended;
    return true;
}

void WindowLoop::follow_frame_rate(float busy) {
    const float scale = governor_->frame_done(busy);
    if (scale != render_->quality().scene_scale) {
        render_->set_scene_scale(scale);
        log_info("3D view at " + std::to_string(static_cast<int>(scale * 100.0f + 0.5f)) +
                 " % of the window's resolution to hold the frame rate");
    }
}

void WindowLoop::flush_saves() {
    if (engine_.has_store() && !engine_.store().flush(kSaveFlushWaitMs)) {
        log_info("Progress not yet saved while the window is hidden (" + engine_.store().problem() +
                 ")");
    }
}

void WindowLoop::save_before_closing() {
    if (!engine_.has_store()) {
        return;
    }
    const std::string lost = save_before_quit(engine_.store(), kSaveFlushWaitMs);
    if (lost.empty()) {
        return;
    }
    // The end of the run logs it, with its keys, and says it on stderr (the same answer, with
    // no second wait).
    if (window_ && !window_->offscreen()) {
        // The player is looking at the window, not at a console: the message goes over it
        // and the game closes once it is read.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "kerbside: progress not saved",
                                 lost.c_str(), nullptr);
    }
}

#ifdef __EMSCRIPTEN__
void WindowLoop::hold_while_upright() {
    const bool upright = page_upright() != 0;
    GameTime& time = engine_.time();
    if (upright == time.held()) {
        return;
    }
    time.set_held(upright);
    log_info(upright ? "The game waits while the phone is held upright"
                     : "The phone is turned sideways: the game goes on");
}

void WindowLoop::set_hidden(bool hidden) {
    if (sound_) {
        sound_->set_paused(hidden);
    }
    if (hidden) {
        was_minimised_ = true;  // the next frame pauses the game, as when focus is lost
        // The tab may be closed while it is out of sight: keep the settings too.
        if (BrowserSaveSync* saves = engine_.system<BrowserSaveSync>()) {
            saves->request();
        }
    } else {
        last_ = std::chrono::steady_clock::now();
        rate_since_ = last_;
        frame_ended_ = last_;  // nor is the time hidden
        rate_frame_end_ = last_;
        rate_frames_ = 0;
        rate_longest_ = 0.0;
    }
}
#endif

int WindowLoop::finish() {
    log_info("Stopped after " + std::to_string(frame_) + " frames");
    if (frame_times_.count() > 0) {
        log_info("Frame times after the first frame: " + frame_times_.summary());
    }
    int code = 0;
    if (shooting_) {
        std::string error;
        if (!render_->last_frame()) {
            std::fprintf(stderr, "kerbside: no frame was drawn, so there is no screenshot\n");
            code = 1;
        } else if (!render_->last_frame()->write_png(options_.screenshot, &error)) {
            std::fprintf(stderr, "kerbside: %s\n", error.c_str());
            code = 1;
        } else {
            log_info("Saved screenshot " + options_.screenshot.string());
        }
    }
    save_before_closing();
    if (hooks_.on_window_closing) {
        hooks_.on_window_closing(*window_);
    }
    if (hooks_.on_shutdown) {
        hooks_.on_shutdown();
    }
    return hooks_.exit_code ? hooks_.exit_code(code) : code;
}

}  // namespace

#ifndef __EMSCRIPTEN__

int run_window_loop(Engine& engine, const Options& options, const WindowLoopHooks& hooks) {
    WindowLoop loop(engine, options, hooks);
    if (const std::optional<int> failed = loop.open()) {
        return *failed;
    }
    while (loop.frame()) {
    }
    return loop.finish();
}

#else

namespace {

// The loop the page runs, and what its caller left with it.
struct PageLoop {
    std::unique_ptr<WindowLoop> loop;
    std::function<int(int)> finish;
};

// The loop while the page runs it (it owns itself through the page's main loop).
PageLoop* running_page = nullptr;

// Called by SDL as the tab is hidden or shown, before any frame (none runs while hidden).
int watch_visibility(void*, SDL_Event* event) {
    if (running_page != nullptr && event->type == SDL_WINDOWEVENT &&
        (event->window.event == SDL_WINDOWEVENT_HIDDEN ||
         event->window.event == SDL_WINDOWEVENT_SHOWN)) {
        running_page->loop->set_hidden(event->window.event == SDL_WINDOWEVENT_HIDDEN);
    }
    return 0;
}

void browser_frame(void* arg) {
    auto* page = static_cast<PageLoop*>(arg);
    if (page->loop->frame()) {
        return;
    }
    emscripten_cancel_main_loop();
    SDL_DelEventWatch(watch_visibility, nullptr);
    running_page = nullptr;
    std::unique_ptr<PageLoop> ending(page);
    int code = ending->loop->finish();
    // As on the desktop: the renderer, the window and the sound go first, then the engine
    // and the rest of the caller's state.
    ending->loop.reset();
    if (ending->finish) {
        code = ending->finish(code);
    }
    ending.reset();
    tell_page_finished(code);
    emscripten_force_exit(code);
}

}  // namespace

int run_window_loop(Engine& engine, const Options& options, const WindowLoopHooks& hooks) {
    auto page = std::make_unique<PageLoop>();
    page->loop = std::make_unique<WindowLoop>(engine, options, hooks);
    if (const std::optional<int> failed = page->loop->open()) {
        return *failed;
    }
    running_page = page.get();
    SDL_AddEventWatch(watch_visibility, nullptr);
    // From now on the page calls browser_frame once per display refresh, after main has
    // returned; the running main loop keeps the program alive until browser_frame ends it.
    // The loop owns itself from here and is deleted after its last frame.
    emscripten_set_main_loop_arg(browser_frame, page.release(), 0, 0);
    return kLoopRunsInPage;
}

void keep_until_loop_ends(std::function<int(int loop_code)> finish) {
    if (running_page != nullptr) {
        running_page->finish = std::move(finish);
    }
}

void tell_page_finished(int code) {
    std::printf("kerbside: finished with exit code %d\n", code);
    std::fflush(stdout);
}

#endif

}  // namespace kb
