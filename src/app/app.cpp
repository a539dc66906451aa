#include "app/app.h"

#include <cstdio>
#include <memory>

#include "app/options.h"
#include "app/window_loop.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/store/store.h"
#include "scenes/scene_list.h"

namespace kb {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

int run_headless(Engine& engine, const Options& options) {
    long frame = 0;
    while (!engine.quit_requested()) {
        if (options.frames && frame >= *options.frames) {
            break;
        }
        if (options.seconds && frame * static_cast<double>(kHeadlessFrame) >= *options.seconds) {
            break;
        }
        engine.step(kHeadlessFrame);
        ++frame;
    }
    log_info("Stopped after " + std::to_string(frame) + " frames");
    return 0;
}

}  // namespace

int run_app(const std::vector<std::string>& args) {
    ParseResult parsed = parse_options(args);
    if (parsed.exit_code) {
        std::fputs(parsed.message.c_str(), *parsed.exit_code == 0 ? stdout : stderr);
        return *parsed.exit_code;
    }
    const Options& options = parsed.options;
    Log& log = Log::get();
    log.set_console_level(options.log_level == "error" ? LogLevel::Error : LogLevel::Info);
    log.set_file(default_state_dir() / "kerbside.log");
    log_info(std::string("kerbside ") + KERBSIDE_VERSION + " starting" +
             (options.headless ? " (headless)" : ""));

    const std::filesystem::path data_dir =
        options.data_dir.empty() ? default_data_dir() : options.data_dir;
    std::shared_ptr<Store> store;
    try {
        store = Store::open(data_dir / "progress.sqlite");
    } catch (const std::exception& e) {
        log_error(e.what());
        std::fprintf(stderr, "kerbside: cannot start: %s\n", e.what());
        return 1;
    }

    Engine engine;
    engine.set_store(store);
    register_scenes(engine);
    if (!engine.scenes().load_now(0)) {
        std::fprintf(stderr, "kerbside: cannot start: %s\n", engine.scenes().last_error().c_str());
        return 1;
    }
    if (!options.headless || !options.screenshot.empty()) {
        return run_window_loop(engine, options);
    }
    return run_headless(engine, options);
}

}  // namespace kb
