/*
 * Turns the command line into an Options value with CLI11, then checks what the library is not
 * asked to check. parse_options() prints nothing and does not exit: help, version and errors come
 * back as an exit code and a message, and a good command line leaves the exit code as it was. The
 * checks run in a fixed order, empty values first, then ranges, then flags that clash, then the
 * level list, and later ones rely on earlier ones. A return with an error can leave the options
 * half filled.
 */
#include "app/options.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

namespace kb {

namespace {

// A headless run ends: at most ten million frames (about 46 hours at 60 Hz), at most a day.
constexpr long kMaxFrames = 10'000'000;
// One day, 24 * 3600. Both limits are also written out in the help texts and error messages below,
// which must change with them.
constexpr double kMaxSeconds = 86'400.0;

// The two widths leave 96 - 28 = 68 characters for each line of a description.
constexpr std::size_t kHelpNameColumn = 28;
constexpr std::size_t kHelpWidth = 96;

// Flag descriptions wrapped to the terminal's usual width, under their own column.
class WrappingFormatter : public CLI::Formatter {
  public:
    // Takes the library's own text and breaks it greedily: each word goes on the current line if
    // it fits, else on a new one. It adds line breaks only, no indentation.
    std::string make_option_desc(const CLI::Option* opt) const override {
        const std::string text = CLI::Formatter::make_option_desc(opt);
        const std::size_t width = kHelpWidth - kHelpNameColumn;
        std::string out;
        std::size_t line = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string word = text.substr(start, end - start);
            // The 1 is the space before the word. With 60 characters on the line, a word of 7 just
            // fits in 68 and one of 8 moves down. A word longer than the width is not cut, and the
            // test for a line in use keeps it from leaving an empty line above it.
            if (line > 0 && line + 1 + word.size() > width) {
                out += '\n';
                line = 0;
            } else if (line > 0) {
                out += ' ';
                ++line;
            }
            out += word;
            line += word.size();
            // After the last word this is one past the end of the text, which ends the loop.
            start = end + 1;
        }
        return out;
    }
};

// What --help says after the flags: the files, the keys and the exit codes.
std::string help_footer() {
    // The wrapping above handles flag descriptions only, so these lines are broken by hand. The
    // list of exit codes has to agree with the codes set in parse_options().
    return R"(Files:
  ~/.local/share/kerbside/progress.sqlite
                      saved progress, with backups/ beside it (the folder is
                      $XDG_DATA_HOME/kerbside, or DIR with --data-dir); analytics.jsonl
                      beside it holds the game's analytics events
  ~/.config/kerbside/settings.json
                      settings: quality, window, keys and pad buttons
                      ($XDG_CONFIG_HOME/kerbside)
  ~/.local/state/kerbside/kerbside.log
                      the log ($XDG_STATE_HOME/kerbside; DIR/kerbside.log with
                      --data-dir, none for the autopilot's throwaway runs); it rotates at
                      1 MiB into kerbside.log.1 to .3
  /usr/share/kerbside/
                      the game's level files (KERBSIDE_ASSETS names
                      another folder)

Keys:
  F11, Alt+Enter      full screen on and off
  Escape              back: closes a panel or an ad; pauses while driving
  Arrows or W A S D   drive: accelerate, brake, steer (the controls screen rebinds them)
  R, C                reverse gear, camera
  F3                  show where things touch

Exit codes:
  0   the game ended normally (and a script's checks passed, the autopilot finished)
  1   the game could not start, a script's check failed, the autopilot did not finish,
      or progress could not be saved at the end
  2   a flag, a script or an ads settings file could not be used
)";
}

}  // namespace

// Expects the arguments alone, without the program's name. Flags bound straight to a field of the
// options are written during the parse; the others land in locals and are copied over after their
// checks.
ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    CLI::App cli{"kerbside: drive to the bay and park without touching a thing.", "kerbside"};
    cli.set_version_flag("--version", std::string("kerbside ") + KERBSIDE_VERSION);
    cli.set_help_flag("-h,--help", "Print this help and exit");
    cli.formatter(std::make_shared<WrappingFormatter>());
    // The width is set on the formatter now in place, so this has to come after the wrapping one
    // is installed.
    cli.get_formatter()->column_width(kHelpNameColumn);
    cli.add_flag("--headless", o.headless,
                 "Run with no window and no sound, on a fixed 60 Hz clock, as fast as the "
                 "machine goes (the same inputs give the same results)");
    // Kept apart from the options so that an out-of-range number is not stored, and so that a flag
    // not given leaves the field's default alone.
    long frames = 0;
    double seconds = 0;
    auto* frames_opt =
        cli.add_option("--frames", frames, "Stop after N frames (a whole number, 0 to 10000000)")
            ->type_name("N");
    auto* seconds_opt =
        cli.add_option("--seconds", seconds,
                       "Stop after S seconds of the game's clock (0 to 86400; fractions allowed)")
            ->type_name("S");
    std::string screenshot;
    cli.add_option("--screenshot", screenshot,
                   "Draw offscreen, with no display needed, and save the last frame drawn as a "
                   "PNG picture at FILE (the first frame unless --frames or --seconds is given)")
        ->type_name("FILE");
    std::string data_dir;
    cli.add_option("--data-dir", data_dir,
                   "Keep saved progress, its backups and the log in the folder DIR instead of "
                   "the player's own (made if missing)")
        ->type_name("DIR");
    // The type name already lists the choices; the empty description on the check keeps the help
    // from listing them a second time.
    cli.add_option("--log-level", o.log_level,
                   "The lowest level of log line printed to the terminal: info (everything) or "
                   "error (only errors); the log file keeps everything")
        ->type_name("info|error")
        ->check(CLI::IsMember({"info", "error"}).description(""));
    cli.add_option("--script", o.script,
                   "Play the automation script FILE (docs/scripts.md): presses, waits and "
                   "checks; exits 1 on a failed check, 2 on a script that cannot be read")
        ->type_name("FILE");
    cli.add_flag("--offline", o.offline, "Act as if the network cannot be reached (no ads)");
    std::string ads_settings;
    cli.add_option("--ads-settings", ads_settings,
                   "What the simulated ad networks do, from the JSON file FILE (fill, delays, "
                   "failures; README, Ads)")
        ->type_name("FILE");
    cli.add_option("--ads-viewer", o.ads_viewer,
                   "What the viewer of a full-screen ad does: watch it to the end, skip it, the "
                   "ad fails to show, or wait for a click (default: watch with --headless, "
                   "wait in a window)")
        ->type_name("watch|skip|fail|wait")
        ->check(CLI::IsMember({"watch", "skip", "fail", "wait"}).description(""));
    cli.add_flag("--ads-no-fill", o.ads_no_fill, "No ad of either network fills");
    cli.add_flag("--autopilot", o.autopilot,
                 "Drive the --level along its route and print how it went; exits 1 unless "
                 "finished without touching a barrier (plays in throwaway progress unless "
                 "--data-dir is given)");
    // Read as text because it can be a number, a list or a word; it is taken apart at the end,
    // once the other flags are known.
    std::string level;
    auto* level_opt = cli.add_option("--level", level,
                                     "The levels for --autopilot or --plan-levels: a number "
                                     "from 1 to 50, numbers with commas (1,21,29), or all of "
                                     "them in turn")
                          ->type_name("N[,N...]|all");
    cli.add_flag("--plan-levels", o.plan_levels,
                 "Plan a route for each --level (default all), drive each plan with the "
                 "autopilot, print a table beside the levels' own routes (exit 1 unless every "
                 "plan is found and finished)");
    cli.add_flag("--check-levels", o.check_levels,
                 "Check every level file, print one line per level and exit (1 if any is "
                 "wrong)");
    double fps = 0;
    auto* fps_opt = cli.add_option("--fps", fps,
                                   "Frames a second a window holds, 1 to 1000 (default: the "
                                   "game's own, 60); with --headless, the fixed clock's "
                                   "frames a second")
                        ->type_name("N");
    // The option is kept to tell later whether the player gave the flag, which the value alone may
    // not show.
    auto* quality_opt =
        cli.add_option("--quality", o.quality,
                       "Drawing quality for this run (over the settings file): low, medium, "
                       "high, or auto (low on a software rasteriser, high on a graphics card)")
            ->type_name("low|medium|high|auto")
            ->check(CLI::IsMember({"low", "medium", "high", "auto"}).description(""));
    cli.footer(help_footer());

    // CLI11 takes a vector of arguments from its back, so "--frames 60" has to be handed over as
    // "60", "--frames". The parse also uses the vector up, hence a copy.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // The help and version exceptions derive from ParseError, so they must be caught before
        // it; otherwise --help would end with exit code 2.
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
            // Plain flags have a type size of 0 and take no value, so they are exempt.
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
    // Written as "not inside the range" so that a NaN is turned down too: every comparison with it
    // is false, and a test for "below 0 or above the limit" would let it through.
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
    // With --frames 0 there is no last frame to save. Zero frames without a screenshot is
    // accepted.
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
    // True when just one of the two is given: --autopilot with no level, or --level with no run to
    // use it. --plan-levels is let off because it works with or without a level.
    if (o.autopilot != (level_opt->count() > 0) && !o.plan_levels) {
        result.exit_code = 2;
        result.message = "kerbside: --autopilot and --level go together (see kerbside --help)\n";
        return result;
    }
    // An empty text can only mean that --level was not given, since empty values were refused
    // above. The word "all" counts only on its own; "1,all" goes to the list below and is refused
    // there.
    if (level == "all" || (o.plan_levels && level.empty())) {
        for (int n = 1; n <= 50; ++n) {
            o.levels.push_back(n);
        }
    } else if (!level.empty()) {
        std::size_t from = 0;
        // The end itself is still a valid start, so a trailing comma is noticed: for "3," the
        // second round starts at 2, the text's length, and finds an empty piece. For "1,21,29" the
        // starts are 0, 2 and 5, and then 8 ends the loop.
        while (from <= level.size()) {
            // With no comma left, find() gives a huge value, and the minimum turns it into the end
            // of the text.
            const std::size_t comma = std::min(level.find(',', from), level.size());
            const std::string one = level.substr(from, comma - from);
            std::size_t used = 0;
            int n = 0;
            try {
                // stoi() stops at the first character that is not part of the number, so for "12x"
                // it reports 2 characters used out of 3, and the length test below refuses it.
                n = std::stoi(one, &used);
            } catch (const std::exception&) {
                // No digits or a number too large for an int throws; 0 characters used makes the
                // same test fail.
                used = 0;
            }
            // A level named twice is an error, not silently dropped. The levels keep the order
            // they were typed in.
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
    // These three are still empty when their flags were not given, as a flag with an empty value
    // has already ended in an error.
    o.data_dir = data_dir;
    o.screenshot = screenshot;
    o.ads_settings = ads_settings;
    return result;
}

}  // namespace kb
