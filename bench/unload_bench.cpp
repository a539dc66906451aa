// Unloading a scene: the time to replace a scene of N cones (a component each, some under a
// parent, some at the top; bare, with a fixed box collider, or as light rigid bodies) by an
// empty one, after one physics step. It should grow in proportion to N: the summary sets the
// time per cone of the largest scene against that of the smallest, each the mean of a few
// unloads.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_table.h"

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

class Cone : public kb::Component {
    KB_COMPONENT(Cone)
};

KB_REGISTER_COMPONENT(Cone) {}

// What each cone has besides its component.
enum Physics { kNone = 0, kFixedCollider = 1, kLightBody = 2 };

void build_cones(kb::Engine& engine, int count, int physics) {
    kb::GameObject& layout = engine.create_object("Layout");
    for (int i = 0; i < count; ++i) {
        kb::GameObject& o =
            engine.create_object("Cone" + std::to_string(i), i % 2 == 0 ? &layout : nullptr);
        o.transform().set_position(
            {static_cast<float>(i % 200), 0.0f, static_cast<float>(i / 200)});
        o.add_component<Cone>();
        if (physics == kLightBody) {
            o.add_component<kb::RigidBody>(2.0f);
        }
        if (physics != kNone) {
            o.add_component<kb::BoxCollider>(kb::Vec3(0.4f, 0.7f, 0.4f));
        }
    }
}

void BM_UnloadScene(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int physics = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        kb::Engine engine;
        engine.add_system<kb::PhysicsWorld>(engine);
        engine.scenes().register_scene(
            0, "Cones", [count, physics](kb::Engine& e) { build_cones(e, count, physics); });
        engine.scenes().register_scene(1, "Empty", [](kb::Engine&) {});
        engine.scenes().load_now(0);
        engine.step(kb::GameTime::kFixedDelta);  // the bodies made in the physics world
        state.ResumeTiming();
        engine.scenes().load_now(1);
        benchmark::DoNotOptimize(engine.objects().size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_UnloadScene)
    ->ArgsProduct({{5000, 10000, 20000, 40000}, {kNone, kFixedCollider, kLightBody}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    kb::bench::Collector results;
    kb::bench::run_benchmarks(argc, argv, results);
    for (const int physics : {kNone, kFixedCollider, kLightBody}) {
        const std::string tail = "/" + std::to_string(physics) + "/iterations:3";
        const auto* small = results.find("BM_UnloadScene/5000" + tail);
        const auto* large = results.find("BM_UnloadScene/40000" + tail);
        if (small != nullptr && large != nullptr) {
            const char* with = physics == kFixedCollider ? " with fixed colliders"
                               : physics == kLightBody   ? " as light bodies"
                                                         : "";
            kb::bench::table_row(std::string("unload time per cone, 40,000 cones") + with,
                                 large->seconds * 1e6 / 40000.0, "us", "per cone at 5,000",
                                 small->seconds * 1e6 / 5000.0, "<= 1.3x (grows with N)");
        }
    }
    return 0;
}
