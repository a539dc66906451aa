// The route planner on every shipped level: the CPU time of one level's plan (its first, as
// --plan-levels makes it, on one core), and over all fifty the median and the worst. The
// goal is every level under 2 s.
//
// Then the plan as the editor's "Prove" makes it, a slice a frame: on the shipped levels that
// take the planner longest, on a lot of the editor's largest size with a way to its bay, and
// on one with none (every try searched to its end). The longest slice against the 8 ms a
// frame may give, and the CPU of the sliced plan against the same plan made in one go.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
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

kb::LevelPiece piece(kb::PieceKind kind, kb::Vec3 position, kb::Vec3 size, float yaw = 0.0f) {
    return {kind, "", position, size, yaw, true};
}

// A lot of the editor's largest size (60 x 80 m): rows of parked cars across its middle, the
// car at its south end, a bay between two parked cars at the far north-east corner.
kb::LevelLayout large_lot() {
    kb::LevelLayout l;
    l.level = 1;
    l.lot = {{0, 0, 0}, {60, 1, 80}, 0};
    l.start_position = {-20, 0, -34};
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 8; ++i) {
            const float x = -21.0f + 6.0f * static_cast<float>(i);
            const float z = -16.0f + 14.0f * static_cast<float>(row);
            l.pieces.push_back(
                piece(kb::PieceKind::ParkedCar, {x, 0, z}, {1.9f, 1.5f, 4.4f}, 90.0f));
        }
    }
    l.finish.zone = {{24, 0, 34}, {3.0f, 2, 5.6f}, 0};
    l.pieces.push_back(piece(kb::PieceKind::Wall, {24, 0, 37.1f}, {3.6f, 1, 0.3f}));
    l.pieces.push_back(piece(kb::PieceKind::ParkedCar, {21.4f, 0, 34}, {1.9f, 1.5f, 4.4f}));
    l.pieces.push_back(piece(kb::PieceKind::ParkedCar, {26.6f, 0, 34}, {1.9f, 1.5f, 4.4f}));
    return l;
}

// The same lot with its bay at the end of a lane 2.4 m wide that turns a right angle: a disc
// as wide as the car gets round the corner, the car does not, so the tries that let a disc
// through search to their last step.
kb::LevelLayout large_lot_no_way() {
    kb::LevelLayout l = large_lot();
    l.pieces.resize(l.pieces.size() - 3);
    using kb::PieceKind;
    // North from the lot's middle between x = 22.8 and 25.2, then west between z = 30 and 32.4.
    l.pieces.push_back(piece(PieceKind::Wall, {22.65f, 0, 15}, {0.3f, 1, 30}));
    l.pieces.push_back(piece(PieceKind::Wall, {25.35f, 0, 16.35f}, {0.3f, 1, 32.7f}));
    l.pieces.push_back(piece(PieceKind::Wall, {17.6f, 0, 32.55f}, {15.8f, 1, 0.3f}));
    l.pieces.push_back(piece(PieceKind::Wall, {16.4f, 0, 29.85f}, {12.8f, 1, 0.3f}));
    l.pieces.push_back(piece(PieceKind::Wall, {9.85f, 0, 31.2f}, {0.3f, 1, 3.0f}));
    l.finish.zone = {{13, 0, 31.2f}, {2.2f, 2, 5.6f}, -90};
    return l;
}

struct SlicedCase {
    std::string name;
    kb::LevelLayout layout;
};

std::vector<SlicedCase> sliced_cases() {
    std::vector<SlicedCase> cases;
    for (const int level : {12, 39, 49}) {
        cases.push_back({"level " + std::to_string(level),
                         kb::load_level_file(kb::level_file_path(level), level)});
    }
    cases.push_back({"60 x 80 m lot", large_lot()});
    cases.push_back({"60 x 80 m lot, no way in", large_lot_no_way()});
    return cases;
}

void BM_PlanInSlices(benchmark::State& state) {
    const SlicedCase c = sliced_cases()[static_cast<std::size_t>(state.range(0))];
    using Clock = std::chrono::steady_clock;
    double worst_slice = 0.0;      // ms on the clock
    double worst_slice_cpu = 0.0;  // ms of this thread's CPU: what a busy machine adds is not in it
    double largest_piece = 0.0;    // ms of CPU
    double sliced_cpu = 0.0;
    double whole_cpu = 0.0;
    int slices = 0;
    bool found = false;
    for (auto _ : state) {
        double start = thread_cpu_seconds();
        kb::plan::PlanJob job(c.layout, settings());
        slices = 0;
        while (!job.done()) {
            const Clock::time_point t0 = Clock::now();
            const double cpu0 = thread_cpu_seconds();
            job.work_for(kb::plan::kFramePlanBudget);
            worst_slice_cpu = std::max(worst_slice_cpu, 1e3 * (thread_cpu_seconds() - cpu0));
            worst_slice = std::max(
                worst_slice, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            ++slices;
        }
        sliced_cpu += thread_cpu_seconds() - start;
        found = job.result().found;
        start = thread_cpu_seconds();
        const kb::plan::PlanResult whole = kb::plan::plan_route(c.layout, settings());
        whole_cpu += thread_cpu_seconds() - start;
        benchmark::DoNotOptimize(whole.route.data());
        // The largest single piece of work, what a slice may run past its budget by.
        kb::plan::PlanJob pieces(c.layout, settings());
        while (!pieces.done()) {
            const Clock::time_point t0 = Clock::now();
            pieces.step(1);
            largest_piece =
                std::max(largest_piece,
                         std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.SetLabel(c.name);
    state.counters["worst_slice_ms"] = worst_slice;
    state.counters["worst_slice_cpu_ms"] = worst_slice_cpu;
    state.counters["largest_piece_ms"] = largest_piece;
    state.counters["sliced_cpu_s"] = sliced_cpu / runs;
    state.counters["whole_cpu_s"] = whole_cpu / runs;
    state.counters["slices"] = slices;
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_PlanInSlices)->DenseRange(0, 4)->Unit(benchmark::kSecond)->Iterations(1);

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
    const std::vector<SlicedCase> cases = sliced_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto* row = results.find("BM_PlanInSlices/" + std::to_string(i) + "/iterations:1");
        if (row == nullptr) {
            continue;
        }
        const auto& c = row->counters;
        const std::string name = cases[i].name + (c.at("found") > 0.0 ? "" : " (no route)");
        kb::bench::table_row("plan in slices, longest slice, " + name, c.at("worst_slice_ms"), "ms",
                             "goal", 8.0, "at most 8 ms a frame");
        kb::bench::table_row("plan in slices, longest slice in CPU, " + name,
                             c.at("worst_slice_cpu_ms"), "ms", "goal", 8.0,
                             "at most 8 ms a frame (a busy machine's waits left out)");
        kb::bench::table_row("plan in slices, largest piece of work in CPU, " + name,
                             c.at("largest_piece_ms"), "ms", "budget",
                             static_cast<double>(kb::plan::kFramePlanBudget.count()) / 1000.0,
                             "what a slice may run past its budget by");
        kb::bench::table_row("plan in slices, CPU, " + name, c.at("sliced_cpu_s"), "s", "one go",
                             c.at("whole_cpu_s"), "the same plan made in one call");
    }
    return 0;
}
