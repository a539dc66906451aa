#pragma once
// The command line of kerbside.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kb {

struct Options {
    bool headless = false;
    std::optional<long> frames;      // stop after this many frames
    std::optional<double> seconds;   // stop after this many seconds of the loop's clock
    std::filesystem::path data_dir;  // empty: the default data folder
    std::string log_level = "info";
    std::string script;                // automation script to run; empty: none
    bool offline = false;              // report the network as not reachable
    std::filesystem::path screenshot;  // write the last frame drawn here as a PNG
    // What the simulated ad networks do (README "Ads").
    std::filesystem::path ads_settings;  // a settings file; empty: the defaults
    std::string ads_viewer;              // watch, skip, fail or wait; empty: the default
    bool ads_no_fill = false;            // no ad of either network fills
    bool autopilot = false;              // drive levels along their routes
    std::vector<int> levels;             // the levels the autopilot drives (--level N or all)
    bool plan_levels = false;            // plan routes for levels and prove them by driving
    bool check_levels = false;           // check every level file and stop
    std::optional<double> fps;           // frame rate a window holds instead of the game's own
    std::string quality = "auto";        // drawing quality: low, medium, high or auto
    bool quality_given = false;          // --quality was given: it wins over the settings file
};

struct ParseResult {
    Options options;
    // Set when the program should stop at once with this exit code (help, version, errors);
    // `message` is what to print (to stdout for 0, stderr otherwise).
    std::optional<int> exit_code;
    std::string message;
};

ParseResult parse_options(const std::vector<std::string>& args);

}  // namespace kb
