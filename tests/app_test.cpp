// The command line: flags, errors and a headless run of the real executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.h"

namespace kb {
namespace {

// Checks the command line from both ends. Three tests hand argument lists to parse_options:
// success leaves exit_code unset and fills options, a refusal sets it to 2. The last test starts
// the real executable through the shell and looks at its status and the file it leaves behind.
TEST(CommandLine, ParsesRunFlags) {
    ParseResult r =
        parse_options({"--headless", "--frames", "600", "--data-dir", "/tmp/x", "--log-level",
                       "error", "--seconds", "2.5", "--offline", "--script", "smoke.script"});
    ASSERT_FALSE(r.exit_code);
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(r.options.data_dir, "/tmp/x");
    EXPECT_EQ(r.options.log_level, "error");
    EXPECT_TRUE(r.options.offline);
    EXPECT_EQ(r.options.script, "smoke.script");
    EXPECT_FALSE(parse_options({"--headless"}).options.offline);
    const ParseResult drawing = parse_options({"--fps", "30", "--quality", "low"});
    ASSERT_FALSE(drawing.exit_code);
    EXPECT_DOUBLE_EQ(*drawing.options.fps, 30.0);
    EXPECT_EQ(drawing.options.quality, "low");
    // r came from a list without --fps or --quality, so these two lines show the defaults.
    EXPECT_FALSE(r.options.fps);
    EXPECT_EQ(r.options.quality, "auto");
}

TEST(CommandLine, AutopilotLevelsAndTheLevelCheck) {
    ParseResult one = parse_options({"--autopilot", "--level", "7"});
    ASSERT_FALSE(one.exit_code);
    EXPECT_TRUE(one.options.autopilot);
    EXPECT_EQ(one.options.levels, std::vector<int>{7});
    ParseResult all = parse_options({"--autopilot", "--level", "all"});
    // Fatal, because front and back are undefined on an empty vector.
    ASSERT_EQ(all.options.levels.size(), 50u);
    EXPECT_EQ(all.options.levels.front(), 1);
    EXPECT_EQ(all.options.levels.back(), 50);
    EXPECT_TRUE(parse_options({"--check-levels"}).options.check_levels);
    // 0 and 51 lie just outside levels 1 to 50, and 7x has to fail although it starts with a valid
    // number.
    const std::vector<std::vector<std::string>> bad = {{"--autopilot"},
                                                       {"--level", "3"},
                                                       {"--autopilot", "--level", "0"},
                                                       {"--autopilot", "--level", "51"},
                                                       {"--autopilot", "--level", "7x"},
                                                       {"--autopilot", "--level", "some"}};
    for (const auto& args : bad) {
        ParseResult r = parse_options(args);
        ASSERT_TRUE(r.exit_code) << args.back();
        EXPECT_EQ(*r.exit_code, 2) << args.back();
    }
}

TEST(CommandLine, BadFlagsGiveOneLineAndExitCode2) {
    // nan and inf can be read as floating-point numbers, so failing to parse is not enough to stop
    // them. Ordered comparisons with nan are false, so a test such as value < 0 || value > max
    // would let it through.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},           {"--frames", "x"},        {"--frames", "-1"},
        {"--seconds", "nan"},  {"--log-level", "debug"}, {"--frames"},
        {"--fps", "0"},        {"--fps", "inf"},         {"--fps", "5000"},
        {"--quality", "ultra"}};
    for (const auto& args : bad) {
        ParseResult r = parse_options(args);
        ASSERT_TRUE(r.exit_code) << args[0];
        EXPECT_EQ(*r.exit_code, 2) << args[0];
        EXPECT_EQ(r.message.find('\n'), r.message.size() - 1) << r.message;
    }
    // Compared with 0 rather than tested for being set: both would be true for a refusal's 2 as
    // well, and an empty optional does not equal 0.
    EXPECT_EQ(parse_options({"--help"}).exit_code, 0);
    EXPECT_EQ(parse_options({"--version"}).exit_code, 0);
}

TEST(CommandLine, HeadlessRunOfTheGameExitsCleanly) {
    // The process id keeps test processes that run side by side out of each other's data folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerbside-app-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string command = std::string(KERBSIDE_BINARY) +
                                " --headless --frames 600 --data-dir " + dir.string() +
                                " --log-level error";
    // system returns a wait status, not the bare exit code, but 0 still means a normal exit with
    // code 0. A non-fatal check lets a failed run reach the clean-up below.
    EXPECT_EQ(std::system(command.c_str()), 0);
    // Has to come before the folder is removed; it shows that even a headless run creates its save
    // file in --data-dir.
    EXPECT_TRUE(std::filesystem::exists(dir / "progress.sqlite"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb
