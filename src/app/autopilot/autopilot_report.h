#pragma once
// What the autopilot's drive of one level came to, and how the results are printed: one line
// for a single level, a table for several.
#include <string>
#include <vector>

namespace kb {

struct LevelRun {
    int level = 0;
    bool finished = false;       // the completion panel opened, with no barrier touched
    bool touched = false;        // a barrier was touched
    bool timed_out = false;      // the time limit passed first
    std::string error;           // the level could not be driven at all (no route, bad file)
    double game_seconds = 0.0;   // from the start to parked in the bay (or to the end)
    double limit_seconds = 0.0;  // the level's time limit
    float closest = 0.0f;        // the least gap between the car and any barrier, m
    float overhang = 0.0f;       // how far the car stuck out of the bay's lines at the finish, m
    int stars = 0;               // the stars the finish earned, 1 to 3 (0: no finish)
    double wall_seconds = 0.0;   // real time the run took
};

std::string run_line(const LevelRun& run);
std::string table_header();
std::string table_row(const LevelRun& run);
std::string table_summary(const std::vector<LevelRun>& runs, double wall_seconds);

}  // namespace kb
