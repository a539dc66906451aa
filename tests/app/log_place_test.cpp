// Where a run logs: the player's own log in the state folder, the named folder's for a run
// with --data-dir, and no file for the autopilot's throwaway runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kb::test {
namespace {

// Runs the real game binary headless, once for each way of starting it, and looks at which log
// files exist afterwards. The state and data folders are pointed into a temporary root through the
// environment, so the runs stay out of the user's own folders.
TEST(LogPlace, EachRunLogsWhereItsProgressIsKept) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("kerbside-log-place-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto state = root / "state";
    const auto data = root / "data";
    const auto players_log = state / "kerbside" / "kerbside.log";
    const auto run = [&](const std::string& args) {
        const std::string command = "env XDG_STATE_HOME='" + state.string() + "' XDG_DATA_HOME='" +
                                    (root / "home-data").string() + "' " + KERBSIDE_BINARY +
                                    " --headless --log-level error " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A run ended by a signal has no exit status, so it is reported as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    struct Case {
        const char* what;
        std::string args;
        bool in_players_log;
        bool in_data_folder;
    };
    const Case cases[] = {
        {"the autopilot's throwaway run", "--autopilot --level 1 --frames 5", false, false},
        {"a run on another folder", "--frames 5 --data-dir '" + data.string() + "'", false, true},
        {"the player's own run", "--frames 5", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from nothing, so a log left by the run before cannot count for this
        // one.
        std::filesystem::remove_all(root);
        run(c.args);
        // Both places are checked in every case, so a log written to the wrong folder fails as
        // surely as a missing one.
        EXPECT_EQ(std::filesystem::exists(players_log), c.in_players_log);
        EXPECT_EQ(std::filesystem::exists(data / "kerbside.log"), c.in_data_folder);
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kb::test
