// Headless frame cost: a scene of 1,000 objects, each with a component whose every-frame
// hook turns its object a little, run for 10,000 frames.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

class Turner : public kb::Component {
    KB_COMPONENT(Turner)
  public:
    void update() override {
        transform().rotate({0.0f, 90.0f * engine().time().delta_time(), 0.0f});
    }
};

KB_REGISTER_COMPONENT(Turner) {}

void BM_HeadlessFrame1000Objects(benchmark::State& state) {
    kb::Engine engine;
    for (int i = 0; i < 1000; ++i) {
        kb::GameObject& o = engine.create_object("Cone" + std::to_string(i));
        o.transform().set_position({static_cast<float>(i % 40), 0.0f, static_cast<float>(i / 40)});
        o.add_component<Turner>();
    }
    for (auto _ : state) {
        engine.step(1.0f / 60.0f);
    }
    state.counters["frames"] = static_cast<double>(engine.time().frame_count());
}
BENCHMARK(BM_HeadlessFrame1000Objects)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
