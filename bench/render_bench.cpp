// Drawing cost on this machine's renderer (Mesa's software rasteriser when there is no GPU),
// at 1280 x 720 offscreen, at each drawing quality (0 low, 1 medium, 2 high):
//   - an empty frame (clear and present), the render test scene with ~50 objects, and the
//     gameplay scene of level 1 with its interface, in wall time per frame and in the CPU
//     time of the whole process (the rasteriser's threads included) per frame, which the
//     summary sets against the 16.7 ms of a 60 Hz frame (wall time on a software rasteriser
//     mostly measures how long its threads take to be woken, so it is no fair ratio);
//   - time from process start to the first frame drawn, and peak memory, of the game itself
//     (`kerbside --frames 1`, offscreen, median of several starts), with the driver's shader
//     cache disabled and warm.
// `render_bench --write-frame FILE` also saves the measured scene's frame as a PNG.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_table.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_drawer.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window.h"
#include "front_end/main_menu.h"
#include "scenes/gameplay_scene.h"
#include "scenes/render_test_scene.h"
#include "world/props.h"

namespace {

std::string g_write_frame;

struct Offscreen {
    std::unique_ptr<kb::Window> window;
    kb::RenderSystem* render = nullptr;

    Offscreen(kb::Engine& engine, int quality) {
        kb::WindowSettings settings;
        settings.offscreen = true;
        std::string error;
        window = kb::Window::open(settings, &error);
        if (!window) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
            return;
        }
        render = &engine.add_system<kb::RenderSystem>(engine);
        if (!render->init(&error)) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
            render->shutdown();
            render = nullptr;
            return;
        }
        const kb::PixelSize size = window->drawable_size();
        render->set_viewport_size(size.width, size.height);
        render->set_quality(kb::quality_settings(static_cast<kb::QualityLevel>(quality)));
    }
    ~Offscreen() {
        if (render != nullptr) {
            render->shutdown();
        }
    }
};

void frame(kb::Engine& engine, Offscreen& view) {
    engine.step(1.0f / 60.0f);
    view.window->swap();
    view.render->limit_frames_in_flight();
}

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Measures frames of `engine` at the benchmark's quality.
void measure_frames(benchmark::State& state, kb::Engine& engine, Offscreen& view) {
    for (int i = 0; i < 10; ++i) {
        frame(engine, view);  // shaders and textures made, caches warm
    }
    const double cpu_start = process_cpu_seconds();
    for (auto _ : state) {
        frame(engine, view);
    }
    view.render->finish();
    const double frames =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["process_cpu_ms"] = (process_cpu_seconds() - cpu_start) * 1e3 / frames;
    state.counters["draw_calls"] = view.render->stats().draw_calls;
}

// The argument is the drawing quality: 0 low, 1 medium, 2 high.
void BM_EmptyFrame(benchmark::State& state) {
    kb::Engine engine;
    Offscreen view(engine, static_cast<int>(state.range(0)));
    if (view.render == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    measure_frames(state, engine, view);
}
BENCHMARK(BM_EmptyFrame)
    ->ArgName("quality")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The render test scene with rows of cones added, ~50 objects at the root.
void build_fifty(kb::Engine& engine) {
    kb::build_render_test_scene(engine);
    int roots = 0;
    for (const auto& o : engine.objects()) {
        roots += o->parent() == nullptr ? 1 : 0;
    }
    for (int i = 0; roots < 50; ++i, ++roots) {
        const float x = -12.0f + 1.5f * static_cast<float>(i % 17);
        const float z = 20.0f + 2.0f * static_cast<float>(i / 17);
        kb::make_cone(engine, "ExtraCone" + std::to_string(i), {x, 0.0f, z});
    }
}

void BM_SceneFrame50Objects(benchmark::State& state) {
    kb::Engine engine;
    build_fifty(engine);
    Offscreen view(engine, static_cast<int>(state.range(0)));
    if (view.render == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    measure_frames(state, engine, view);
    state.counters["objects"] = static_cast<double>(engine.objects().size());
    if (!g_write_frame.empty() && state.range(0) == 2) {
        view.render->set_keep_last_frame(true);
        frame(engine, view);
        std::string error;
        if (!view.render->last_frame()->write_png(g_write_frame, &error)) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        }
    }
}
BENCHMARK(BM_SceneFrame50Objects)
    ->ArgName("quality")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The game's own gameplay scene on level 1, with its interface drawn over it.
void BM_GameplayFrame(benchmark::State& state) {
    kb::Engine engine;
    engine.set_store(kb::Store::open_in_memory());
    kb::install_services(engine, kb::ServiceOptions{true, true, {}, false});
    kb::MainMenu::CurrentLevel = 1;
    kb::register_gameplay_scene(engine);
    Offscreen view(engine, static_cast<int>(state.range(0)));
    if (view.render == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    kb::UiSystem* ui = engine.system<kb::UiSystem>();
    ui->set_screen_size({1280.0f, 720.0f});
    kb::attach_ui_drawing(*view.render, *ui);
    engine.scenes().load_now(2);
    measure_frames(state, engine, view);
}
BENCHMARK(BM_GameplayFrame)
    ->ArgName("quality")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

double g_start_ms[2] = {-1, -1};

// Starts the game and reads its "First frame drawn N ms" line; peak memory from the kernel.
// Cold: the driver's shader cache is off, so every shader is compiled; warm: as a player's
// second start finds it.
void measure_start(bool cold) {
    std::vector<double> ms;
    std::vector<long> peak_kb;
    for (int run = 0; run < 7; ++run) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            if (cold) {
                setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
            }
            execl(KERBSIDE_BINARY_PATH, "kerbside", "--frames", "1", "--data-dir",
                  "/tmp/kerbside-render-bench", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const auto at = text.find("First frame drawn ");
        if (at != std::string::npos) {
            ms.push_back(std::atof(text.c_str() + at + std::strlen("First frame drawn ")));
        }
        peak_kb.push_back(usage.ru_maxrss);
    }
    if (ms.empty()) {
        std::printf("start-up: the game did not report its first frame\n");
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(peak_kb.begin(), peak_kb.end());
    std::printf(
        "start-up to first frame (kerbside --frames 1, offscreen, shader cache %s): median %.0f "
        "ms (min %.0f, max %.0f)\n",
        cold ? "disabled" : "warm", ms[ms.size() / 2], ms.front(), ms.back());
    std::printf("peak memory of that run: %.1f MB\n", peak_kb[peak_kb.size() / 2] / 1024.0);
    g_start_ms[cold ? 1 : 0] = ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    kb::Log::get().set_console_level(kb::LogLevel::Error);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-frame") == 0 && i + 1 < argc) {
            g_write_frame = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    kb::bench::Collector results;
    kb::bench::run_benchmarks(count, args.data(), results);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("peak memory of this benchmark process: %.1f MB\n", self.ru_maxrss / 1024.0);
    measure_start(false);
    measure_start(true);

    // What the game's auto setting picks on this machine.
    std::string renderer;
    {
        kb::Engine engine;
        Offscreen view(engine, 2);
        if (view.render != nullptr) {
            renderer = view.render->gl_renderer();
        }
    }
    const kb::QualityLevel level = kb::choose_quality("auto", renderer);
    const std::string suffix =
        "/quality:" + std::to_string(static_cast<int>(level)) + "/min_time:2.000";
    const std::string auto_name = std::string("quality auto (") + kb::quality_name(level) + ")";
    const auto* game = results.find("BM_GameplayFrame" + suffix);
    const auto* game_high = results.find("BM_GameplayFrame/quality:2/min_time:2.000");
    const auto* fifty = results.find("BM_SceneFrame50Objects" + suffix);
    const double budget_ms = 1000.0 / 60.0;
    const std::string cores = std::to_string(CPU_COUNT(&allowed)) + " cores";
    if (game != nullptr) {
        kb::bench::table_row("gameplay frame, 1280 x 720, " + auto_name + ", " + cores +
                                 ": CPU per frame, all threads",
                             game->counters.at("process_cpu_ms"), "ms", "the 16.7 ms budget",
                             budget_ms, "<= 30 ms");
    }
    if (fifty != nullptr) {
        kb::bench::table_row("~50-object test scene frame, " + auto_name + ", " + cores +
                                 ": CPU per frame, all threads",
                             fifty->counters.at("process_cpu_ms"), "ms", "the 16.7 ms budget",
                             budget_ms, "<= 30 ms");
    }
    if (game != nullptr && game_high != nullptr) {
        kb::bench::table_row("CPU per drawn gameplay frame (all threads), " + auto_name,
                             game->counters.at("process_cpu_ms"), "ms",
                             "quality high in the same run",
                             game_high->counters.at("process_cpu_ms"), "<= 0.4x");
    }
    if (g_start_ms[0] >= 0) {
        kb::bench::table_row("start to first frame (kerbside --frames 1, offscreen), warm cache",
                             g_start_ms[0], "ms", "the 200 ms goal", 200, "<= 200 ms");
    }
    if (g_start_ms[1] >= 0) {
        kb::bench::table_row("start to first frame, MESA_SHADER_CACHE_DISABLE=true", g_start_ms[1],
                             "ms", "the 200 ms goal", 200, "<= 200 ms");
    }
    return 0;
}
