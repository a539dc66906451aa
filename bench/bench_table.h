#pragma once
// The summary every benchmark program adds to: rows of a figure, what it is measured against,
// the ratio and the goal. Each row is printed as one line starting with "@table" that
// `tools/dev bench` gathers into one table at the end; the programs also print their own
// detail as they go.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kb::bench {

// Remembers each benchmark's time per iteration (seconds, wall clock) and its counters,
// while printing the usual console report.
class Collector : public benchmark::ConsoleReporter {
  public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            Result& r = results_[run.benchmark_name()];
            r.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            r.cpu_seconds =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) {
                r.counters[name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    struct Result {
        double seconds = 0;
        double cpu_seconds = 0;
        std::map<std::string, double> counters;
    };
    // Null if that benchmark did not run (filtered out, or skipped with an error).
    const Result* find(const std::string& name) const {
        const auto it = results_.find(name);
        return it == results_.end() ? nullptr : &it->second;
    }

  private:
    std::map<std::string, Result> results_;
};

// Runs the registered benchmarks through a Collector.
inline void run_benchmarks(int& argc, char** argv, Collector& collector) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
}

// One summary row. `value` and `reference` are in `unit`; the ratio is value / reference
// (left out where there is no reference).
inline void table_row(const std::string& figure, double value, const std::string& unit,
                      const std::string& against, double reference, const std::string& goal) {
    char value_text[64];
    char reference_text[96];
    char ratio_text[32];
    std::snprintf(value_text, sizeof value_text, "%.4g %s", value, unit.c_str());
    if (reference > 0) {
        std::snprintf(reference_text, sizeof reference_text, "%s %.4g %s", against.c_str(),
                      reference, unit.c_str());
        std::snprintf(ratio_text, sizeof ratio_text, "%.2fx", value / reference);
    } else {
        std::snprintf(reference_text, sizeof reference_text, "%s", against.c_str());
        std::snprintf(ratio_text, sizeof ratio_text, "-");
    }
    std::printf("@table|%s|%s|%s|%s|%s\n", figure.c_str(), value_text, reference_text, ratio_text,
                goal.c_str());
    std::fflush(stdout);
}

}  // namespace kb::bench
