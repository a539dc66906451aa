// The gameplay scene: how long it takes to open (all 50 layout slots, one active) and to
// reopen for a retry, what a frame costs with every slot present against a scene built with
// the playing layout alone (inactive layouts should cost nothing per frame), and how much
// faster than real time a headless frame of level 1 runs while the car is being driven.
#include <benchmark/benchmark.h>

#include <memory>

#include <cstdlib>

#include "bench_table.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "levels/level_library.h"
#include "scaled_level.h"
#include "scenes/gameplay_scene.h"
#include "vehicle_controls/general.h"

namespace {

void set_up(kb::Engine& engine) {
    engine.set_store(kb::Store::open_in_memory());
    kb::install_services(engine, kb::ServiceOptions{true, true, {}, false});
    kb::MainMenu::CurrentLevel = 1;
}

// The first opening of the scene in a fresh engine (the level file read, every model made).
void BM_OpenGameplayScene(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<kb::Engine>();
        set_up(*engine);
        kb::register_gameplay_scene(*engine);
        state.ResumeTiming();
        engine->scenes().load_now(2);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGameplayScene)->Unit(benchmark::kMillisecond);

// Opening it again over itself, as a retry does.
void BM_RetryGameplayScene(benchmark::State& state) {
    kb::Engine engine;
    set_up(engine);
    kb::register_gameplay_scene(engine);
    engine.scenes().load_now(2);
    for (auto _ : state) {
        engine.scenes().load_now(2);
    }
}
BENCHMARK(BM_RetryGameplayScene)->Unit(benchmark::kMillisecond);

enum class Play { Idle, Driving };

// `factor`: level 1 with that many times its pieces (1: as shipped).
void frame_cost(benchmark::State& state, bool all_slots, Play play = Play::Idle, int factor = 1) {
    kb::Engine engine;
    set_up(engine);
    if (factor > 1) {
        const auto assets = kb::bench::scaled_assets(factor);
        if (assets.empty()) {
            state.SkipWithError("cannot write the scaled level");
            return;
        }
        setenv("KERBSIDE_ASSETS", assets.c_str(), 1);
    }
    kb::LevelSet levels = kb::load_levels(1);
    unsetenv("KERBSIDE_ASSETS");
    if (!all_slots) {
        for (std::size_t i = 1; i < levels.layouts.size(); ++i) {
            levels.layouts[i].reset();
        }
    }
    engine.scenes().register_scene(
        2, "Gameplay", [&levels](kb::Engine& e) { kb::build_gameplay_scene(e, levels); });
    engine.scenes().load_now(2);
    engine.run_frames(60);
    long frame = 0;
    long running = 0;  // frames in which game time ran (a crash or the finish would stop it)
    for (auto _ : state) {
        if (play == Play::Driving) {
            if (frame > 0 && frame % 480 == 0) {
                state.PauseTiming();  // back to the start of the lane every 8 s
                engine.scenes().load_now(2);
                engine.run_frames(30);
                state.ResumeTiming();
            }
            if (kb::General::Instance) {
                // Down the lane: on the pedal for 1.5 s, on the brake for 1 s.
                kb::General& controls = *kb::General::Instance;
                controls.Accelerate = frame % 150 < 90;
                controls.Brake = !controls.Accelerate;
            }
        }
        engine.step(1.0f / 60.0f);
        running += engine.time().time_scale() > 0.0f ? 1 : 0;
        ++frame;
    }
    state.counters["running"] = static_cast<double>(running) / static_cast<double>(frame);
}

void BM_GameplayFrameAllSlots(benchmark::State& state) {
    frame_cost(state, true);
}
void BM_GameplayFramePlayingLayoutOnly(benchmark::State& state) {
    frame_cost(state, false);
}
// The argument is how many times level 1's pieces the level has.
void BM_GameplayFrameDriving(benchmark::State& state) {
    frame_cost(state, true, Play::Driving, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameplayFrameAllSlots)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_GameplayFramePlayingLayoutOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_GameplayFrameDriving)
    ->ArgName("pieces_x")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    kb::Log::get().set_console_level(kb::LogLevel::Error);  // a line for each of many loads
    kb::bench::Collector results;
    kb::bench::run_benchmarks(argc, argv, results);
    const auto* open = results.find("BM_OpenGameplayScene");
    const auto* retry = results.find("BM_RetryGameplayScene");
    if (open != nullptr) {
        kb::bench::table_row("first opening of the gameplay scene (50 slots)", open->seconds * 1e3,
                             "ms", "the 30 ms goal", 30, "< 30 ms");
    }
    if (open != nullptr && retry != nullptr) {
        kb::bench::table_row("retry: the gameplay scene opened over itself", retry->seconds * 1e3,
                             "ms", "the first opening", open->seconds * 1e3, "<= 1x");
    }
    const auto* all = results.find("BM_GameplayFrameAllSlots/min_time:2.000");
    const auto* one = results.find("BM_GameplayFramePlayingLayoutOnly/min_time:2.000");
    if (all != nullptr && one != nullptr) {
        kb::bench::table_row("headless gameplay frame, 50 layouts", all->seconds * 1e6, "us",
                             "1 layout", one->seconds * 1e6, "<= 1.05x");
    }
    const auto* driving = results.find("BM_GameplayFrameDriving/pieces_x:1/min_time:2.000");
    if (driving != nullptr) {
        kb::bench::table_row("headless speed, level 1 driving", (1.0 / 60.0) / driving->seconds,
                             "x", "real time", 1.0, ">= 600x");
    }
    for (const int factor : {10, 100}) {
        const auto* scaled = results.find(
            "BM_GameplayFrameDriving/pieces_x:" + std::to_string(factor) + "/min_time:2.000");
        if (driving != nullptr && scaled != nullptr) {
            kb::bench::table_row("headless CPU per frame, level 1 driving, " +
                                     std::to_string(factor) + "x its pieces",
                                 scaled->cpu_seconds * 1e6, "us", "level 1 as shipped",
                                 driving->cpu_seconds * 1e6, factor == 10 ? "<= 1.1x" : "<= 1.5x");
        }
    }
    return 0;
}
