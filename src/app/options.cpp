#include "app/options.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

namespace kb {

namespace {

// A headless run ends: at most ten million frames (about 46 hours at 60 Hz), at most a day.
constexpr long kMaxFrames = 10'000'000;
constexpr double kMaxSeconds = 86'400.0;

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    CLI::App cli{"kerbside: drive to the bay and park without touching a thing.", "kerbside"};
    cli.set_version_flag("--version", std::string("kerbside ") + KERBSIDE_VERSION);
    cli.add_flag("--headless", o.headless,
                 "Run with no window and no sound, on a fixed 60 Hz clock");
    long frames = 0;
    double seconds = 0;
    auto* frames_opt = cli.add_option("--frames", frames, "Stop after N frames");
    auto* seconds_opt = cli.add_option("--seconds", seconds, "Stop after S seconds of play");
    std::string screenshot;
    cli.add_option("--screenshot", screenshot,
                   "Draw offscreen and save the last frame as a PNG (with --frames N)");
    std::string data_dir;
    cli.add_option("--data-dir", data_dir, "Folder for saved progress (default: XDG data folder)");
    cli.add_option("--log-level", o.log_level, "Lowest level printed to the terminal")
        ->check(CLI::IsMember({"info", "error"}));
    cli.add_option("--script", o.script,
                   "Run an automation script (docs/scripts.md); exits 1 on a failed check, 2 "
                   "on a script that cannot be parsed");
    cli.add_flag("--offline", o.offline, "Report the network as not reachable");
    std::string ads_settings;
    cli.add_option("--ads-settings", ads_settings,
                   "What the simulated ad networks do: a JSON settings file (README, Ads)");
    cli.add_option("--ads-viewer", o.ads_viewer,
                   "What the viewer of a full-screen ad does: watch it to the end, skip it, the "
                   "ad fails, or wait for a click (default: watch headless, wait in a window)")
        ->check(CLI::IsMember({"watch", "skip", "fail", "wait"}));
    cli.add_flag("--ads-no-fill", o.ads_no_fill, "No ad of either network fills");
    cli.add_flag("--autopilot", o.autopilot,
                 "Drive the --level along its route and report the result (exit 1 unless "
                 "finished without touching a barrier)");
    std::string level;
    auto* level_opt = cli.add_option(
        "--level", level,
        "Levels for --autopilot or --plan-levels: a number 1 to 50, numbers with commas "
        "(1,21,29), or all");
    cli.add_flag("--plan-levels", o.plan_levels,
                 "Plan a route for each --level (default all), drive each plan with the "
                 "autopilot, print a table beside the levels' own routes (exit 1 unless every "
                 "plan is found and finished)");
    cli.add_flag("--check-levels", o.check_levels,
                 "Check every level file, print one line per level, exit 1 if any is wrong");
    double fps = 0;
    auto* fps_opt = cli.add_option("--fps", fps,
                                   "Frames a second a window holds (default: the game's own, 60)");
    auto* quality_opt =
        cli.add_option("--quality", o.quality,
                       "Drawing quality: low, medium, high, or auto (low on a software rasteriser)")
            ->check(CLI::IsMember({"low", "medium", "high", "auto"}));

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.exit_code = 0;
        result.message = cli.help();
        return result;
    } catch (const CLI::CallForVersion&) {
        result.exit_code = 0;
        result.message = std::string("kerbside ") + KERBSIDE_VERSION + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        result.exit_code = 2;
        result.message = std::string("kerbside: ") + e.what() + " (see kerbside --help)\n";
        return result;
    }
    // A flag given with an empty value ("--data-dir ''") is an error, never the same as a
    // flag not given: it would otherwise fall back to a default the player did not ask for.
    for (const CLI::Option* opt : cli.get_options()) {
        if (opt->count() == 0) {
            continue;
        }
        for (const std::string& value : opt->results()) {
            if (value.empty() && opt->get_type_size() != 0) {
                result.exit_code = 2;
                result.message = "kerbside: " + opt->get_name() +
                                 " needs a value, not an empty one (see kerbside --help)\n";
                return result;
            }
        }
    }
    if (frames_opt->count() > 0 && !(frames >= 0 && frames <= kMaxFrames)) {
        result.exit_code = 2;
        result.message =
            "kerbside: --frames must be a number of frames from 0 to 10000000 (see kerbside "
            "--help)\n";
        return result;
    }
    if (seconds_opt->count() > 0 && !(seconds >= 0 && seconds <= kMaxSeconds)) {
        result.exit_code = 2;
        result.message =
            "kerbside: --seconds must be a number of seconds from 0 to 86400 (see kerbside "
            "--help)\n";
        return result;
    }
    if (fps_opt->count() > 0 && !(fps >= 1 && fps <= 1000)) {
        result.exit_code = 2;
        result.message =
            "kerbside: --fps must be a number of frames a second from 1 to 1000 (see kerbside "
            "--help)\n";
        return result;
    }
    if (fps_opt->count() > 0) {
        o.fps = fps;
    }
    if (frames_opt->count() > 0) {
        o.frames = frames;
    }
    if (seconds_opt->count() > 0) {
        o.seconds = seconds;
    }
    if (frames_opt->count() > 0 && frames == 0 && !screenshot.empty()) {
        result.exit_code = 2;
        result.message = "kerbside: --screenshot needs at least one frame (see kerbside --help)\n";
        return result;
    }
    if (o.autopilot && o.plan_levels) {
        result.exit_code = 2;
        result.message =
            "kerbside: --autopilot and --plan-levels are two different runs (see "
            "kerbside --help)\n";
        return result;
    }
    if (o.autopilot != (level_opt->count() > 0) && !o.plan_levels) {
        result.exit_code = 2;
        result.message = "kerbside: --autopilot and --level go together (see kerbside --help)\n";
        return result;
    }
    if (level == "all" || (o.plan_levels && level.empty())) {
        for (int n = 1; n <= 50; ++n) {
            o.levels.push_back(n);
        }
    } else if (!level.empty()) {
        std::size_t from = 0;
        while (from <= level.size()) {
            const std::size_t comma = std::min(level.find(',', from), level.size());
            const std::string one = level.substr(from, comma - from);
            std::size_t used = 0;
            int n = 0;
            try {
                n = std::stoi(one, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (one.empty() || used != one.size() || n < 1 || n > 50 ||
                std::find(o.levels.begin(), o.levels.end(), n) != o.levels.end()) {
                result.exit_code = 2;
                result.message =
                    "kerbside: --level must be a number from 1 to 50, numbers with commas, or "
                    "all (see kerbside --help)\n";
                return result;
            }
            o.levels.push_back(n);
            from = comma + 1;
        }
    }
    o.quality_given = quality_opt->count() > 0;
    o.data_dir = data_dir;
    o.screenshot = screenshot;
    o.ads_settings = ads_settings;
    return result;
}

}  // namespace kb
