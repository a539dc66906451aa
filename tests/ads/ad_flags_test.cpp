// The ad flags on the command line, and a settings file the game refuses before it starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/options.h"

namespace kb {
namespace {

// Checks the ad options at two levels: parse_options called directly, then the built game run
// through a shell with a settings file. The second test writes its files into a temporary
// directory, reads back the exit code and the error text, and deletes the directory at the end.
// Both levels expect code 2 for a refusal.
TEST(AdFlags, AreReadAndAWrongViewerIsRefused) {
    const ParseResult r = parse_options(
        {"--ads-settings", "ads.json", "--ads-viewer", "skip", "--ads-no-fill", "--headless"});
    ASSERT_FALSE(r.exit_code) << r.message;
    EXPECT_EQ(r.options.ads_settings, "ads.json");
    EXPECT_EQ(r.options.ads_viewer, "skip");
    EXPECT_TRUE(r.options.ads_no_fill);
    const ParseResult bad = parse_options({"--ads-viewer", "blink"});
    ASSERT_TRUE(bad.exit_code);
    EXPECT_EQ(*bad.exit_code, 2);
}

TEST(AdFlags, ABrokenSettingsFileStopsTheGameWithCode2) {
    // Named for this process: other builds on the machine may run the same test at once.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerbside-ad-flags-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ads.json") << R"({"pelmar": {"banner": {"fil": true}}})";
    const std::string run = std::string(KERBSIDE_BINARY) + " --headless --frames 1 --data-dir " +
                            (dir / "data").string() + " --log-level error --ads-settings ";
    const std::string out = (dir / "out.txt").string();
    // std::system returns a wait status, not the exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything. The redirection catches standard error alone.
    const int code = std::system((run + (dir / "ads.json").string() + " 2> " + out).c_str());
    ASSERT_TRUE(WIFEXITED(code));
    EXPECT_EQ(WEXITSTATUS(code), 2);
    std::ifstream err(out);
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // The message has to give the full dotted path of the unknown key, so that a player can find
    // it in a nested file.
    EXPECT_NE(text.find("pelmar.banner.fil"), std::string::npos) << text;

    std::ofstream(dir / "good.json")
        << R"({"viewer": "skip", "quorin": {"placement": {"fill": false}}})";
    EXPECT_EQ(std::system((run + (dir / "good.json").string()).c_str()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb
