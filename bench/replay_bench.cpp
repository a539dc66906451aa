// The cost of the finish bay's judge and the car's pose recorder per physics step: a test car
// driving circles on flat ground past a level's barriers, stepped with neither, with the judge
// alone, and with both, each a whole frame of one physics step (the components' step hooks,
// then the physics world's step). Goal: the two add under 2 % to the step.
#include <benchmark/benchmark.h>

#include "bench_table.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_collider.h"
#include "level_play/level_complete.h"
#include "level_play/pose_recorder.h"

namespace {

struct Lot {
    explicit Lot(int parts) {
        engine.add_system<kb::PhysicsWorld>(engine);
        kb::GameObject& ground = engine.create_object("Ground");
        ground.add_component<kb::BoxCollider>(kb::Vec3(200, 1, 200)).set_center({0, -0.5f, 0});
        // A level's worth of barriers round the lot, clear of the car's circle.
        for (int i = 0; i < 40; ++i) {
            kb::GameObject& cone = engine.create_object("Cone");
            cone.set_tag("Barrier");
            cone.transform().set_position(
                {-40.0f + 2.0f * static_cast<float>(i), 0.4f, (i % 2) != 0 ? 30.0f : -30.0f});
            cone.add_component<kb::BoxCollider>(kb::Vec3(0.4f, 0.8f, 0.4f));
        }
        car = kb::build_test_car(engine, kb::CarSettings{});
        for (int i = 0; i < 4; ++i) {
            car.wheels[i]->motor_torque = 120.0f;
            car.wheels[i]->steer_angle = i < 2 ? 15.0f : 0.0f;
        }
        if (parts >= 1) {
            kb::GameObject& bay = engine.create_object("Finish");
            bay.transform().set_position({0, 0, 12});
            bay.add_component<kb::LevelComplete>();
        }
        if (parts >= 2) {
            car.root->add_component<kb::PoseRecorder>();
        }
        for (int i = 0; i < 2000; ++i) {
            engine.step(kb::GameTime::kFixedDelta);  // settle, get going, warm the caches
        }
    }
    kb::Engine engine;
    kb::TestCar car;
};

void BM_DrivingStep(benchmark::State& state) {
    Lot lot(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        lot.engine.step(kb::GameTime::kFixedDelta);
    }
}
BENCHMARK(BM_DrivingStep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("parts")
    ->Iterations(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    kb::bench::Collector results;
    kb::bench::run_benchmarks(argc, argv, results);
    const auto* bare = results.find("BM_DrivingStep/parts:0/iterations:50000");
    const auto* judge = results.find("BM_DrivingStep/parts:1/iterations:50000");
    const auto* both = results.find("BM_DrivingStep/parts:2/iterations:50000");
    if (bare != nullptr && judge != nullptr && both != nullptr) {
        const double us = 1e6;
        kb::bench::table_row("a driving step with the bay's judge and the pose recorder",
                             both->cpu_seconds * us, "us", "without them", bare->cpu_seconds * us,
                             "<= 1.02x");
        kb::bench::table_row("the judge alone, per step",
                             (judge->cpu_seconds - bare->cpu_seconds) * us, "us", "-", 0, "-");
        kb::bench::table_row("the recorder alone, per step",
                             (both->cpu_seconds - judge->cpu_seconds) * us, "us", "-", 0, "-");
    }
    return 0;
}
