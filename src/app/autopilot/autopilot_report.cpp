/*
 * Turns the result of a drive into text, either as one full sentence for a single level or as
 * fixed-width table rows with a header and a closing summary. A level with an error shows only
 * that error, since its measurements mean nothing.
 */
#include "app/autopilot/autopilot_report.h"

#include <algorithm>
#include <cstdio>

namespace kb {

namespace {

// The order decides which word wins when several fields are set: an error hides everything else.
std::string outcome(const LevelRun& run) {
    if (!run.error.empty()) {
        return "error: " + run.error;
    }
    if (run.finished) {
        return "finished";
    }
    if (run.touched) {
        return "touched a barrier";
    }
    if (run.timed_out) {
        return "out of time";
    }
    return "not finished";
}

// Text beyond 255 characters is cut off. Strings must be passed as C strings to match the pattern.
std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

}  // namespace

std::string run_line(const LevelRun& run) {
    if (!run.error.empty()) {
        return format("level %d: %s", run.level, outcome(run).c_str());
    }
    return format(
        "level %d: %s in %.1f s of game time (limit %.0f s), closest barrier %.2f m, "
        "out of the bay by %.2f m, %d stars",
        run.level, outcome(run).c_str(), run.game_seconds, run.limit_seconds, run.closest,
        run.overhang, run.stars);
}

std::string table_header() {
    return "level  result             game s  limit s  closest m  out of bay m  stars\n"
           "-----  -----------------  ------  -------  ---------  ------------  -----";
}

std::string table_row(const LevelRun& run) {
    if (!run.error.empty()) {
        return format("%5d  %s", run.level, outcome(run).c_str());
    }
    // The widths match the dashes in table_header(), so a change to one needs the same change in
    // the other.
    return format("%5d  %-17s  %6.2f  %7.0f  %9.2f  %12.2f  %5d", run.level, outcome(run).c_str(),
                  run.game_seconds, run.limit_seconds, run.closest, run.overhang, run.stars);
}

std::string table_summary(const std::vector<LevelRun>& runs, double wall_seconds) {
    const auto finished =
        std::count_if(runs.begin(), runs.end(), [](const LevelRun& r) { return r.finished; });
    double game = 0.0;
    for (const LevelRun& r : runs) {
        game += r.game_seconds;
    }
    // With 120 s of game time in 4 s of wall time the last figure is 30; a wall time of zero
    // prints 0 instead of dividing.
    return format(
        "%ld of %zu levels finished; %.1f s of game time in %.2f s of wall time "
        "(%.0f times real time)",
        static_cast<long>(finished), runs.size(), game, wall_seconds,
        wall_seconds > 0.0 ? game / wall_seconds : 0.0);
}

}  // namespace kb
