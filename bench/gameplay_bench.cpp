// The gameplay scene: how long it takes to open (all 50 layout slots, one active) and to
// reopen for a retry, and what a frame costs with every slot present against a scene built
// with the playing layout alone (inactive layouts should cost nothing per frame).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_library.h"

namespace {

void set_up(kb::Engine& engine) {
    engine.set_store(kb::Store::open_in_memory());
    kb::install_services(engine, kb::ServiceOptions{true, true, {}, false});
    kb::MainMenu::CurrentLevel = 1;
}

void BM_OpenGameplayScene(benchmark::State& state) {
    kb::Engine engine;
    set_up(engine);
    kb::register_gameplay_scene(engine);
    for (auto _ : state) {
        engine.scenes().load_now(2);  // the first pass opens it, the later ones are retries
    }
}
BENCHMARK(BM_OpenGameplayScene)->Unit(benchmark::kMillisecond);

void frame_cost(benchmark::State& state, bool all_slots) {
    kb::Engine engine;
    set_up(engine);
    kb::LevelSet levels = kb::load_levels(1);
    if (!all_slots) {
        for (std::size_t i = 1; i < levels.layouts.size(); ++i) {
            levels.layouts[i].reset();
        }
    }
    engine.scenes().register_scene(
        2, "Gameplay", [&levels](kb::Engine& e) { kb::build_gameplay_scene(e, levels); });
    engine.scenes().load_now(2);
    engine.run_frames(60);
    for (auto _ : state) {
        engine.step(1.0f / 60.0f);
    }
}

void BM_GameplayFrameAllSlots(benchmark::State& state) {
    frame_cost(state, true);
}
void BM_GameplayFramePlayingLayoutOnly(benchmark::State& state) {
    frame_cost(state, false);
}
BENCHMARK(BM_GameplayFrameAllSlots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameplayFramePlayingLayoutOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
