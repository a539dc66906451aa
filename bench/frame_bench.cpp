// Headless frame cost: a scene of 1,000 objects, each with a component whose every-frame
// hook turns its object a little, run for 10,000 frames; then the same with only a tenth of
// them active, against those alone.
#include <benchmark/benchmark.h>

#include "bench_table.h"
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

// The same 1,000 objects with only 100 active: a frame should cost what is active.
void BM_HeadlessFrame1000Objects100Active(benchmark::State& state) {
    kb::Engine engine;
    for (int i = 0; i < 1000; ++i) {
        kb::GameObject& o = engine.create_object("Cone" + std::to_string(i));
        o.add_component<Turner>();
        o.set_active(i % 10 == 0);
    }
    for (auto _ : state) {
        engine.step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_HeadlessFrame1000Objects100Active)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The same 100 objects alone.
void BM_HeadlessFrame100Objects(benchmark::State& state) {
    kb::Engine engine;
    for (int i = 0; i < 100; ++i) {
        engine.create_object("Cone" + std::to_string(i)).add_component<Turner>();
    }
    for (auto _ : state) {
        engine.step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_HeadlessFrame100Objects)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    kb::bench::Collector results;
    kb::bench::run_benchmarks(argc, argv, results);
    const auto* all = results.find("BM_HeadlessFrame1000Objects/iterations:10000");
    if (all != nullptr) {
        kb::bench::table_row("headless frame, 1,000 objects with an every-frame hook",
                             all->seconds * 1e6, "us", "(no reference)", 0, "-");
    }
    const auto* some = results.find("BM_HeadlessFrame1000Objects100Active/iterations:10000");
    const auto* alone = results.find("BM_HeadlessFrame100Objects/iterations:10000");
    if (some != nullptr && alone != nullptr) {
        kb::bench::table_row("headless frame, 100 of 1,000 objects active", some->seconds * 1e6,
                             "us", "100 objects alone", alone->seconds * 1e6, "<= 1.1x");
    }
    return 0;
}
