// The autopilot drives all fifty levels headless, as `kerbside --headless --autopilot --level
// all` does: the wall time it takes, the game time it drives, and how many times faster than
// real time the headless game runs (the goal is at least 100).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/autopilot/autopilot.h"
#include "engine/core/engine.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "scenes/scene_list.h"

namespace {

void BM_AutopilotAllLevels(benchmark::State& state) {
    double game = 0.0;
    double wall = 0.0;
    int finished = 0;
    for (auto _ : state) {
        kb::Engine engine;
        engine.set_store(kb::Store::open_in_memory());
        kb::install_services(engine, kb::ServiceOptions{true, true, {}, false});
        kb::register_scenes(engine);
        engine.scenes().load_now(0);
        kb::GameObject& object = engine.create_object("Autopilot");
        object.set_keep_across_loads(true);
        auto& pilot = object.add_component<kb::Autopilot>();
        for (int level = 1; level <= 50; ++level) {
            pilot.levels.push_back(level);
        }
        const auto start = std::chrono::steady_clock::now();
        while (!pilot.done()) {
            engine.step(1.0f / 60.0f);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const kb::LevelRun& run : pilot.runs()) {
            game += run.game_seconds;
            finished += run.finished ? 1 : 0;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["game_s"] = game / runs;
    state.counters["wall_s"] = wall / runs;
    state.counters["times_real_time"] = wall > 0.0 ? game / wall : 0.0;
    state.counters["finished"] = finished / runs;
}
BENCHMARK(BM_AutopilotAllLevels)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
