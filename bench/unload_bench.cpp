// Unloading a scene: the time to replace a scene of N cones (a component each, some under a
// parent, some at the top, some with a static box collider) by an empty one. It should grow
// in proportion to N.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"

namespace {

class Cone : public kb::Component {
    KB_COMPONENT(Cone)
};

KB_REGISTER_COMPONENT(Cone) {}

void build_cones(kb::Engine& engine, int count, bool colliders) {
    kb::GameObject& layout = engine.create_object("Layout");
    for (int i = 0; i < count; ++i) {
        kb::GameObject& o =
            engine.create_object("Cone" + std::to_string(i), i % 2 == 0 ? &layout : nullptr);
        o.transform().set_position(
            {static_cast<float>(i % 200), 0.0f, static_cast<float>(i / 200)});
        o.add_component<Cone>();
        if (colliders) {
            o.add_component<kb::BoxCollider>(kb::Vec3(0.4f, 0.7f, 0.4f));
        }
    }
}

void BM_UnloadScene(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool colliders = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        kb::Engine engine;
        engine.add_system<kb::PhysicsWorld>(engine);
        engine.scenes().register_scene(
            0, "Cones", [count, colliders](kb::Engine& e) { build_cones(e, count, colliders); });
        engine.scenes().register_scene(1, "Empty", [](kb::Engine&) {});
        engine.scenes().load_now(0);
        state.ResumeTiming();
        engine.scenes().load_now(1);
        benchmark::DoNotOptimize(engine.objects().size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_UnloadScene)
    ->ArgsProduct({{5000, 10000, 20000, 40000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
