// Physics step cost: a car park of a ground mesh, 100 static boxes and 20 trigger zones,
// stepped with and without a test car driving circles through it on its four wheels (and
// once more with the wheels finding the ground by the general convex sweep, the yardstick of
// their cheaper query). The difference is the cost of the car; the counters split each step
// into the world step, the car's wheels (queries and tyre solve) and the rest (scene sync,
// contact tracking and hooks), and count the wheels on the ground.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_table.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_collider.h"

namespace {

struct CarPark {
    CarPark(bool with_car, bool general_sweeps)
        : world(engine.add_system<kb::PhysicsWorld>(engine)) {
        world.set_general_wheel_sweeps(general_sweeps);
        // 200 m of gently rolling ground as a 41 x 41 height grid.
        std::vector<float> heights;
        for (int r = 0; r < 41; ++r) {
            for (int c = 0; c < 41; ++c) {
                heights.push_back(0.05f * std::sin(0.3f * static_cast<float>(c)) *
                                  std::cos(0.2f * static_cast<float>(r)));
            }
        }
        engine.create_object("Ground").add_component<kb::MeshCollider>().set_height_grid(
            41, 41, 5.0f, heights);
        // Bollards on a 10 x 10 grid 12 m apart, the car's circle threading between them.
        for (int i = 0; i < 100; ++i) {
            kb::GameObject& box = engine.create_object("Bollard");
            box.set_tag("Barrier");
            box.transform().set_position({-54.0f + 12.0f * static_cast<float>(i % 10), 0.5f,
                                          -54.0f + 12.0f * static_cast<float>(i / 10)});
            box.add_component<kb::BoxCollider>(kb::Vec3(0.6f, 1.0f, 0.6f));
        }
        for (int i = 0; i < 20; ++i) {
            kb::GameObject& zone = engine.create_object("Zone");
            zone.transform().set_position({-57.0f + 6.0f * static_cast<float>(i), 1.0f, 0.0f});
            auto& box = zone.add_component<kb::BoxCollider>(kb::Vec3(4.0f, 2.0f, 4.0f));
            box.set_trigger(true);
        }
        if (with_car) {
            kb::CarSettings settings;
            // Between the bollards (which stand at 6 + 12 k), so it starts on its wheels.
            settings.position = {0.0f, 0.3f, 0.0f};
            car = kb::build_test_car(engine, settings);
            for (int i = 0; i < 4; ++i) {
                car.wheels[i]->motor_torque = 150.0f;
                car.wheels[i]->steer_angle = i < 2 ? 12.0f : 0.0f;
            }
        }
        for (int i = 0; i < 100; ++i) {
            engine.step(kb::GameTime::kFixedDelta);  // settle and get going
        }
        world.set_measuring(true);
        world.reset_timings();
    }

    // Wheels touching the ground, and the car's speed in m/s.
    int grounded_wheels() const {
        int n = 0;
        for (int i = 0; i < 4 && car.wheels[0] != nullptr; ++i) {
            n += car.wheels[i]->is_grounded() ? 1 : 0;
        }
        return n;
    }

    kb::Engine engine;
    kb::PhysicsWorld& world;
    kb::TestCar car;
};

void report(benchmark::State& state, const kb::PhysicsWorld& world) {
    const auto& t = world.timings();
    const double steps = static_cast<double>(std::max(t.steps, 1L));
    auto us = [&](std::chrono::nanoseconds ns) {
        return static_cast<double>(ns.count()) / 1e3 / steps;
    };
    state.counters["step_us"] = us(t.total);
    state.counters["world_us"] = us(t.bullet - t.wheels);
    state.counters["wheels_us"] = us(t.wheels);
    state.counters["other_us"] = us(t.total - t.bullet);
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Argument: 0 no car, 1 a car, 2 a car finding its ground with the general sweep alone.
void BM_CarParkStep(benchmark::State& state) {
    CarPark park(state.range(0) != 0, state.range(0) == 2);
    int grounded = 0;
    for (auto _ : state) {
        park.world.physics_step(kb::GameTime::kFixedDelta);
        grounded += park.grounded_wheels();
    }
    report(state, park.world);
    // Proof that the car measured is on the ground: wheels on the ground, on average.
    state.counters["wheels_down"] =
        static_cast<double>(grounded) /
        static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_CarParkStep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("car")
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    kb::bench::Collector results;
    kb::bench::run_benchmarks(argc, argv, results);
    const auto* empty = results.find("BM_CarParkStep/car:0/iterations:20000");
    const auto* car = results.find("BM_CarParkStep/car:1/iterations:20000");
    const auto* general = results.find("BM_CarParkStep/car:2/iterations:20000");
    if (empty != nullptr && car != nullptr && general != nullptr) {
        const double base = empty->counters.at("step_us");
        kb::bench::table_row("one car on the ground and driving, per physics step",
                             car->counters.at("step_us") - base, "us", "with general sweeps",
                             general->counters.at("step_us") - base, "<= 8 us");
        kb::bench::table_row("its four wheels (ground queries and tyre solve), per step",
                             car->counters.at("wheels_us"), "us", "with general sweeps",
                             general->counters.at("wheels_us"), "-");
    }
    return 0;
}
