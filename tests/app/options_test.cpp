// Flags that cannot mislead: an empty or out-of-range value is refused with one line and
// exit code 2, never read as the flag not given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/options.h"

namespace kb {
namespace {

// Feeds argument lists straight to parse_options and checks the ParseResult that comes back,
// without starting the game. A set exit_code means the program is to stop and print message: 2 for
// a refused command line, 0 for help. An unset one means that options holds the values read. The
// tests share no state: they go from refused values through the accepted limits and the help text
// to the level lists.
TEST(CommandLineValues, EmptyAndOutOfRangeValuesAreRefused) {
    // The large numbers sit past the limits: 10000001 is one frame over, 86400.5 half a second
    // over. 99999999999999999999 does not fit in 64 bits, so an overflow has to end in a refusal
    // too.
    const std::vector<std::vector<std::string>> bad = {
        {"--data-dir", ""},
        {"--frames", ""},
        {"--seconds", ""},
        {"--script", ""},
        {"--screenshot", ""},
        {"--ads-settings", ""},
        {"--ads-viewer", ""},
        {"--log-level", ""},
        {"--quality", ""},
        {"--fps", ""},
        {"--autopilot", "--level", ""},
        {"--frames", "10000001"},
        {"--frames", "99999999999999999999"},
        {"--seconds", "86400.5"},
        {"--seconds", "1e9"},
        {"--seconds", "-0.5"},
    };
    for (const auto& args : bad) {
        std::string shown;
        for (const auto& a : args) {
            // Brackets make an empty argument visible in a failure: {"--fps", ""} reads [--fps][].
            shown += "[" + a + "]";
        }
        SCOPED_TRACE(shown);
        const ParseResult r = parse_options(args);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(r.exit_code);
        EXPECT_EQ(*r.exit_code, 2);
        // The first newline being the last character means one line, properly ended. An empty
        // message would slip through, as npos equals 0 - 1 in size_t; the prefix check below
        // catches that.
        EXPECT_EQ(r.message.find('\n'), r.message.size() - 1) << r.message;
        EXPECT_EQ(r.message.rfind("kerbside: ", 0), 0u) << r.message;
    }
}

TEST(CommandLineValues, TheLimitsThemselvesAreAccepted) {
    const ParseResult frames = parse_options({"--headless", "--frames", "10000000"});
    ASSERT_FALSE(frames.exit_code) << frames.message;
    EXPECT_EQ(frames.options.frames, 10'000'000);
    const ParseResult seconds = parse_options({"--headless", "--seconds", "86400"});
    ASSERT_FALSE(seconds.exit_code) << seconds.message;
    // Comparing the optional itself with a number also fails when it is empty.
    EXPECT_EQ(seconds.options.seconds, 86'400.0);
    // Zero is the lower limit of both flags, and a value in its own right.
    EXPECT_FALSE(parse_options({"--frames", "0", "--seconds", "0"}).exit_code);
}

TEST(CommandLineHelp, SaysWhatEachValueMeansAndNamesFilesKeysAndExitCodes) {
    const ParseResult r = parse_options({"--help"});
    ASSERT_TRUE(r.exit_code);
    EXPECT_EQ(*r.exit_code, 0);
    const std::string& help = r.message;
    // No bare type names: every value is named for what it is.
    for (const char* bare : {" TEXT", " INT", " FLOAT", " UINT", "{info,error}"}) {
        // The type names are matched in capitals after a space, so ordinary lower-case words in
        // the help pass.
        EXPECT_EQ(help.find(bare), std::string::npos) << bare << "\n" << help;
    }
    for (const char* named : {"--frames N",
                              "--seconds S",
                              "--screenshot FILE",
                              "--data-dir DIR",
                              "--log-level info|error",
                              "--script FILE",
                              "--ads-settings FILE",
                              "--ads-viewer watch|skip|fail|wait",
                              "--level N|all",
                              "--fps N",
                              "--quality low|medium|high|auto",
                              "progress.sqlite",
                              "settings.json",
                              "kerbside.log",
                              "F11, Alt+Enter",
                              "Escape",
                              "Exit codes:",
                              "\n  0 ",
                              "\n  1 ",
                              "\n  2 "}) {
        // The exit codes are searched with the newline and two spaces before them, so a digit
        // elsewhere in the help cannot stand in for their lines.
        EXPECT_NE(help.find(named), std::string::npos) << named << "\n" << help;
    }
    // It fits a terminal of 100 columns.
    std::size_t start = 0;
    while (start < help.size()) {
        // On a last line with no newline, find gives npos and min turns it into the text's end;
        // start then becomes size + 1 and the loop ends.
        const std::size_t end = std::min(help.find('\n', start), help.size());
        EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLineValues, LevelListsForTheAutopilotAndThePlanner) {
    struct Case {
        std::vector<std::string> args;
        std::vector<int> levels;  // empty: refused with exit code 2
    };
    // Accepted lists keep the order given: 50,3 stays {50, 3}. The refused ones have an empty
    // entry, a repeat, a level over 50, trailing letters, no mode to use the levels, no levels for
    // the autopilot, or both modes at once.
    const Case cases[] = {
        {{"--autopilot", "--level", "7"}, {7}},
        {{"--autopilot", "--level", "1,21,29"}, {1, 21, 29}},
        {{"--plan-levels", "--level", "50,3"}, {50, 3}},
        {{"--autopilot", "--level", "1,,2"}, {}},
        {{"--autopilot", "--level", "1,"}, {}},
        {{"--autopilot", "--level", "4,4"}, {}},
        {{"--autopilot", "--level", "1,51"}, {}},
        {{"--autopilot", "--level", "2x"}, {}},
        {{"--level", "3"}, {}},
        {{"--autopilot"}, {}},
        {{"--autopilot", "--plan-levels", "--level", "1"}, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        SCOPED_TRACE(shown);
        const ParseResult r = parse_options(c.args);
        if (c.levels.empty()) {
            ASSERT_TRUE(r.exit_code);
            EXPECT_EQ(*r.exit_code, 2);
        } else {
            ASSERT_FALSE(r.exit_code) << r.message;
            EXPECT_EQ(r.options.levels, c.levels);
        }
    }
    // The planner with no --level plans every level.
    const ParseResult all = parse_options({"--plan-levels"});
    ASSERT_FALSE(all.exit_code) << all.message;
    EXPECT_EQ(all.options.levels.size(), 50u);
    EXPECT_TRUE(all.options.plan_levels);
}

}  // namespace
}  // namespace kb
