// Drawing cost on this machine's renderer (Mesa's software rasteriser when there is no GPU),
// at 1280 x 720 offscreen:
//   - an empty frame (clear and present) against the render test scene with ~50 objects;
//   - time from process start to the first frame drawn, and peak memory, of the game itself
//     (`kerbside --frames 1`, offscreen, median of several starts).
// `render_bench --write-frame FILE` also saves the measured scene's frame as a PNG.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"
#include "scenes/props.h"
#include "scenes/render_test_scene.h"

namespace {

std::string g_write_frame;

struct Offscreen {
    std::unique_ptr<kb::Window> window;
    kb::RenderSystem* render = nullptr;

    Offscreen(kb::Engine& engine, int multisample) {
        kb::WindowSettings settings;
        settings.offscreen = true;
        settings.multisample = multisample;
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
    }
    ~Offscreen() {
        if (render != nullptr) {
            render->shutdown();
        }
    }
};

void frame(kb::Engine& engine, Offscreen& view) {
    engine.step(1.0f / 60.0f);
    view.render->finish();
    view.window->swap();
}

void BM_EmptyFrame(benchmark::State& state) {
    kb::Engine engine;
    Offscreen view(engine, static_cast<int>(state.range(0)));
    if (view.render == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) {
        frame(engine, view);
    }
}
// The argument is the samples per pixel: 4 as the game draws, 0 without smoothing.
BENCHMARK(BM_EmptyFrame)
    ->ArgName("samples")
    ->Arg(4)
    ->Arg(0)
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
    for (auto _ : state) {
        frame(engine, view);
    }
    state.counters["objects"] = static_cast<double>(engine.objects().size());
    state.counters["draw_calls"] = view.render->stats().draw_calls;
    if (!g_write_frame.empty() && state.range(0) == 4) {
        view.render->set_keep_last_frame(true);
        frame(engine, view);
        std::string error;
        if (!view.render->last_frame()->write_png(g_write_frame, &error)) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        }
    }
}
BENCHMARK(BM_SceneFrame50Objects)
    ->ArgName("samples")
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Starts the game and reads its "First frame drawn N ms" line; peak memory from the kernel.
void measure_start() {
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
        "start-up to first frame (kerbside --frames 1, offscreen): median %.0f ms "
        "(min %.0f, max %.0f; the kernel counts in 10 ms ticks)\n",
        ms[ms.size() / 2], ms.front(), ms.back());
    std::printf("peak memory of that run: %.1f MB\n", peak_kb[peak_kb.size() / 2] / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-frame") == 0 && i + 1 < argc) {
            g_write_frame = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("peak memory of this benchmark process: %.1f MB\n", self.ru_maxrss / 1024.0);
    measure_start();
    return 0;
}
