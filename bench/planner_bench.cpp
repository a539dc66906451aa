// The route planner on every shipped level: the CPU time of one level's plan (its first, as
// --plan-levels makes it, on one core), and over all fifty the median and the worst. The
// goal is every level under 2 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "bench_table.h"
#include "levels/level_library.h"
#include "planner/route_planner.h"

namespace {

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The car --plan-levels plans for: the first car's body, the autopilot's wheelbase.
kb::plan::PlanSettings settings() {
    kb::plan::PlanSettings s;
    s.car.half_width = 0.875;
    s.car.half_length = 2.0;
    s.car.wheelbase = 2.6;
    return s;
}

void BM_PlanLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const kb::LevelLayout layout = kb::load_level_file(kb::level_file_path(level), level);
    bool found = false;
    for (auto _ : state) {
        const kb::plan::PlanResult plan = kb::plan::plan_route(layout, settings());
        found = plan.found;
        benchmark::DoNotOptimize(plan.route.data());
    }
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_PlanLevel)->DenseRange(1, 50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PlanEveryLevel(benchmark::State& state) {
    std::vector<kb::LevelLayout> layouts;
    for (int level = 1; level <= 50; ++level) {
        layouts.push_back(kb::load_level_file(kb::level_file_path(level), level));
    }
    std::vector<double> seconds(layouts.size(), 0.0);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const double start = thread_cpu_seconds();
            found += kb::plan::plan_route(layouts[i], settings()).found ? 1 : 0;
            seconds[i] += thread_cpu_seconds() - start;
        }
    }
    const auto worst = std::max_element(seconds.begin(), seconds.end());
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const double runs = static_cast<double>(state.iterations());
    state.counters["median_s"] = 0.5 * (sorted[24] + sorted[25]) / runs;
    state.counters["worst_s"] = *worst / runs;
    state.counters["worst_level"] = static_cast<double>(worst - seconds.begin() + 1);
    state.counters["found"] = found;
}
BENCHMARK(BM_PlanEveryLevel)->Unit(benchmark::kSecond)->Iterations(3)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    kb::bench::Collector results;
    kb::bench::run_benchmarks(argc, argv, results);
    if (const auto* every = results.find("BM_PlanEveryLevel/iterations:3/process_time")) {
        const auto& c = every->counters;
        kb::bench::table_row("route plan, median of the 50 levels", c.at("median_s"), "s", "goal",
                             2.0, "under 2 s of CPU on one core");
        kb::bench::table_row("route plan, worst level (" +
                                 std::to_string(static_cast<int>(c.at("worst_level"))) + ")",
                             c.at("worst_s"), "s", "goal", 2.0, "under 2 s of CPU on one core");
    }
    return 0;
}
