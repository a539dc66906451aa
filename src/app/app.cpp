#include "app/app.h"
#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/autopilot/autopilot_app.h"
#include "app/autopilot/own_level_prover.h"
#include "app/autopilot/plan_levels.h"
#include "app/game_window.h"
#include "app/options.h"
#include "app/script/script_check_scene.h"
#include "app/script/script_runner.h"
#include "app/start_problem.h"
#include "app/window_loop.h"
#include "engine/ads/ad_presenter.h"
#include "engine/ads/ad_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/services.h"
#include "engine/settings/game_settings.h"
#include "engine/settings/settings_file.h"
#include "engine/store/browser_save_sync.h"
#include "engine/store/data_folder_lock.h"
#include "engine/store/progress_file.h"
#include "engine/store/store.h"
#include "engine/ui/save_notice.h"
#include "engine/ui/ui_system.h"
#include "engine/window/driver_preload.h"
#include "scenes/scene_list.h"
#include "screens/options_screen.h"

#ifdef __EMSCRIPTEN__
// clang-format off
// (JavaScript: the formatter would split its operators.)
// Whether the page's main pointer is a finger (a phone or a tablet), as the page's own
// layout asks it.
EM_JS(int, touch_first_browser, (), {
    return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0;
});
// Drawing pixels to a CSS pixel of the page (its pixel ratio, which the page caps at 2).
EM_JS(double, page_pixel_ratio, (), {
    var r = window.devicePixelRatio;
    return typeof r === "number" && r > 0 ? r : 1;
});
// clang-format on
#endif

namespace kb {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

int run_headless(Engine& engine, const Options& options, ScriptRunner* script) {
    // --fps sets the fixed clock's frame length, so that a run can show what a slower
    // machine's frames do to the game with the same inputs at the same game times. A frame
    // counts at most as long as the physics catches up on in one frame, as a window's does.
    constexpr float kLongestFrame = GameTime::kFixedDelta * GameTime::kMaxStepsPerFrame;
    const float frame_length = options.fps
                                   ? std::min(static_cast<float>(1.0 / *options.fps), kLongestFrame)
                                   : kHeadlessFrame;
    long frame = 0;
    double elapsed = 0.0;  // seconds of the fixed clock
    while (!engine.quit_requested()) {
        if (script != nullptr) {
            // Headless frames run far faster than the clock, so a change on its way to the
            // disk would span many more frames than in play: a script's run lets it land
            // first, as a disk that keeps up does between two frames of a window, so that
            // what the script sees after a finish (the completion panel waits for its save)
            // does not hang on how busy the machine's disk is.
            if (!script->finished() && !script->failed() && engine.has_store()) {
                engine.store().settle(engine.store().busy_timeout_ms());
            }
            script->before_frame();
            if (script->finished() || script->failed()) {
                break;
            }
        }
        if (options.frames && frame >= *options.frames) {
            break;
        }
        if (options.seconds && elapsed >= *options.seconds) {
            break;
        }
        float dt = frame_length;
        if (script != nullptr) {
            // A script's timed wait ends with a frame, so its next input lands at the same
            // game time whatever the frame length.
            if (const std::optional<double> longest = script->longest_next_frame()) {
                dt = std::min(dt, static_cast<float>(*longest));
            }
        }
        engine.step(dt);
        elapsed += dt;
        ++frame;
    }
    log_info("Stopped after " + std::to_string(frame) + " frames");
    if (script != nullptr) {
        script->loop_ended();  // a failure is in the log, and so on stderr
        return script->exit_code();
    }
    return 0;
}

// The ad settings of the run: the file, then the flags over it.
bool read_ad_settings(const Options& options, AdSettings& ads) {
    if (!options.ads_settings.empty()) {
        try {
            ads = load_ad_settings(options.ads_settings);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kerbside: %s\n", e.what());
            return false;
        }
    }
    if (!options.ads_viewer.empty()) {
        ads.viewer = parse_ad_viewer(options.ads_viewer);
    }
    if (options.ads_no_fill) {
        ads.pelmar.banner.fill = false;
        ads.pelmar.interstitial.fill = false;
        ads.pelmar.rewarded.fill = false;
        ads.quorin.placement.fill = false;
        for (auto& [name, placement] : ads.quorin.placements) {
            placement.fill = false;
        }
    }
    return true;
}

// The player's settings file; a broken one is reported, kept aside and replaced (a bad entry
// only resets itself, logged by the reading).
GameSettings read_settings() {
    const std::filesystem::path file = default_config_dir() / "settings.json";
    SettingsLoad loaded = load_settings_file(file);
    if (!loaded.problem.empty()) {
        std::string message =
            "The settings file " + file.string() + " was refused (" + loaded.problem + ")";
        message += loaded.kept_aside.empty() ? "; the defaults are used for this run"
                                             : "; it is kept as " + loaded.kept_aside.string() +
                                                   " and the defaults are used";
        log_error(message);
    } else if (loaded.found) {
        log_info("Settings read from " + file.string());
    }
    GameSettings settings(std::move(loaded.settings), file);
    if (loaded.migrated) {
        settings.set_keys_carried_from(loaded.kept_aside);
    }
    return settings;
}

// Where this run logs: into the folder named by --data-dir (a test's or a second player's
// run stays out of the player's own log), nowhere for the autopilot's throwaway runs, and
// otherwise the player's log in the state folder.
std::filesystem::path log_file_of(const Options& options) {
    if (!options.data_dir.empty()) {
        // Named in full wherever it is shown (a start error's box, stderr).
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::absolute(options.data_dir, ec);
        return (ec ? options.data_dir : folder) / "kerbside.log";
    }
    if (options.autopilot || options.check_levels) {
        return {};
    }
    return default_state_dir() / "kerbside.log";
}

// What the game keeps while it runs, on the heap: in the browser the frame loop goes on
// after main has returned, and holds this until the game ends. The members go in reverse
// order: the script runner and the engine before the store, the lock on the data folder last.
struct GameRun {
    // Declared first, so that its thread is joined after everything else has gone.
    std::optional<DriverPreload> driver;
    Options options;
    std::optional<DataFolderLock> lock;
    OpenedProgress progress;
    std::optional<Engine> engine;
    std::shared_ptr<AutopilotOutcome> autopilot;
    std::unique_ptr<ScriptRunner> runner;

    // The run's exit code once the loop has given its own. Changes still waiting get a last
    // attempt; those the disk still refuses are named, in the log and on stderr, and the run
    // does not end as a success.
    int exit_code(int loop_code) {
        if (progress.store) {
            if (const std::string lost = save_before_quit(*progress.store); !lost.empty()) {
                log_error(lost);
                return loop_code == 0 ? 1 : loop_code;
            }
        }
        if (autopilot && loop_code == 0) {
            return autopilot->exit_code;  // 1 also when the window closed before the last level
        }
        return loop_code;
    }
};

}  // namespace

int run_app(const std::vector<std::string>& args) {
    ParseResult parsed = parse_options(args);
    if (parsed.exit_code) {
        std::fputs(parsed.message.c_str(), *parsed.exit_code == 0 ? stdout : stderr);
        return *parsed.exit_code;
    }
    auto run = std::make_unique<GameRun>();
    run->options = parsed.options;
    Options& options = run->options;
    // A player who started the game from a menu sees why it did not start in a box;
    // runs that draw nowhere and scripts say it on stderr and in the log.
    const bool may_show_box =
        !options.headless && options.screenshot.empty() && options.script.empty();
    if (!find_asset_dir()) {
        // The log is opened early for this one, so that the reason is in it too.
        Log::get().set_file(log_file_of(options));
        return report_start_problem(assets_missing(missing_assets_message()), may_show_box);
    }
    if (options.check_levels) {
        return run_level_check();
    }
    // Every other run draws (headless ones offscreen): the driver loads meanwhile.
    run->driver.emplace(DriverPreload::system_driver());
    Script script;
    if (!options.script.empty()) {
        std::string error;
        if (!load_script_file(options.script, script, error)) {
            std::fprintf(stderr, "kerbside: script %s\n", error.c_str());
            return 2;
        }
    }
    AdSettings ads;
    if (!read_ad_settings(options, ads)) {
        return 2;
    }
    Log& log = Log::get();
    log.set_console_level(options.log_level == "error" ? LogLevel::Error : LogLevel::Info);
    log.set_file(log_file_of(options));
    log_info(std::string("kerbside ") + KERBSIDE_VERSION + " starting" +
             (options.headless ? " (headless)" : ""));

    const std::filesystem::path data_dir =
        options.data_dir.empty() ? default_data_dir() : options.data_dir;
    // The autopilot plays in a throwaway store unless a folder is named, so its rewards and
    // unlocked levels never reach the player's saved progress.
    const bool throwaway = (options.autopilot || options.plan_levels) && options.data_dir.empty();
    std::optional<DataFolderLock>& lock = run->lock;
    if (!throwaway) {
        lock.emplace(data_dir);
        if (!lock->held()) {
            return report_start_problem(lock->taken_by_another()
                                            ? already_running(lock->error())
                                            : data_folder_unusable(lock->error()),
                                        may_show_box);
        }
    }
    OpenedProgress& progress = run->progress;
    try {
        progress =
            throwaway ? OpenedProgress{Store::open_in_memory(), {}} : open_progress(data_dir);
    } catch (const std::exception& e) {
        return report_start_problem(progress_unreadable(e.what()), may_show_box);
    }
    std::shared_ptr<Store> store = progress.store;

    // A write the disk refuses never stops the game: the change waits and is retried.
    store->set_keep_failed_writes(true);
#ifndef __EMSCRIPTEN__
    // Saves go to a thread of their own, so a slow or busy disk never holds up a frame (the
    // browser keeps its one thread and copies each save on to its lasting storage).
    store->start_writer();
    // A write waits a few milliseconds for its commit, so that on a disk that keeps up a
    // finish or a purchase is on disk before the game shows it; a slower disk is not waited for.
    store->set_commit_wait_ms(Store::kFrameCommitWaitMs);
#endif
    Engine& engine = run->engine.emplace();
    engine.set_store(store);
    GameSettings& settings = engine.add_system<GameSettings>(read_settings());
    if (!options.quality_given) {
        options.quality = settings.settings().quality;  // the player's own choice, else "auto"
    }
    ServiceOptions services{options.headless, options.offline, data_dir};
#ifdef __EMSCRIPTEN__
    // A browser whose main pointer is a finger counts as a phone: the showroom's turntable
    // follows touches there (and the mouse on a desktop browser).
    services.mobile = touch_first_browser() != 0;
#endif
    install_services(engine, services);
    apply_player_settings(engine);  // the mixer, the interface scale and the parking aids
#ifdef __EMSCRIPTEN__
    if (services.mobile) {
        // Fingers play: every control at least a thumb's width on the glass, 48 CSS pixels
        // (about 9 mm), in the drawing pixels of the page.
        constexpr double kThumbCssPixels = 48.0;
        const float thumb = static_cast<float>(kThumbCssPixels * page_pixel_ratio());
        if (UiSystem* ui = engine.system<UiSystem>()) {
            ui->set_min_control_pixels(thumb);
        }
        if (AdPresenter* ads_on_screen = engine.system<AdPresenter>()) {
            ads_on_screen->set_min_control_pixels(thumb);
        }
    }
    BrowserSaveSync& browser_saves = engine.add_system<BrowserSaveSync>(
        engine, [&engine](const std::string& text, float seconds) {
            if (SaveNotice* notice = engine.system<SaveNotice>()) {
                notice->show_message(text, seconds);
            }
        });
    // A changed setting goes on to the browser's storage at once, not with the next save.
    settings.set_on_saved([&browser_saves] { browser_saves.request(); });
#endif
    if (!progress.notice.empty()) {
        engine.system<SaveNotice>()->show_message(progress.notice, 12.0f);
    }
    configure_ads(engine, ads);
    register_scenes(engine);
    OwnLevelProver::install();
    register_script_check_scene(engine);
    if (!engine.scenes().load_now(0)) {
        return report_start_problem(game_files_damaged(engine.scenes().last_error()), may_show_box);
    }
    if (options.autopilot) {
        run->autopilot = install_autopilot(engine, options.levels);
    } else if (options.plan_levels) {
        run->autopilot = install_plan_levels(engine, options.levels);
    }
    install_demo_starter();
    if (!options.script.empty()) {
        run->runner = std::make_unique<ScriptRunner>(engine, std::move(script), options.script);
    }
    const int code = !options.headless || !options.screenshot.empty()
                         ? run_game_window(engine, options, run->runner.get())
                         : run_headless(engine, options, run->runner.get());
#ifdef __EMSCRIPTEN__
    if (code == kLoopRunsInPage) {
        // The loop has been handed to the page: it keeps the run until the game ends.
        keep_until_loop_ends([kept = std::shared_ptr<GameRun>(std::move(run))](int loop_code) {
            return kept->exit_code(loop_code);
        });
        return code;
    }
#endif
    return run->exit_code(code);
}

}  // namespace kb
