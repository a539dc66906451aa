// Start errors: told to the player in a box where there is a display, and always on stderr
// and in the log with the log's path; and the real game's start with another copy running
// or with graphics that are too old.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/start_problem.h"
#include "engine/core/log.h"
#include "engine/store/data_folder_lock.h"

namespace kb::test {
namespace {

// Checks how a failed start reaches the player, at two depths. The first fixture calls
// report_start_problem in this process with a fake box and display check, then compares the box,
// the captured stderr and the log. The second runs the real executable through a shell and judges
// its exit code, output and log. Both work in a temporary folder named after the process id and
// remove it afterwards. The log is read back with read_file, which gives an empty string for a
// file it cannot open, so a missing log fails the search for its text.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shown {
    std::string title;
    std::string text;
};

// Sends the box to the shown vector and the log to a file in dir, so that a test can compare them
// with stderr, which it captures itself. The log and both callbacks are set process-wide and have
// to be put back after each test.
class StartProblemReport : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kerbside-start-problem-" + std::to_string(::getpid()));
        // Process ids are reused, so a crashed earlier run may have left a folder of the same
        // name.
        std::filesystem::remove_all(dir);
        log_file = dir / "kerbside.log";
        // The folder was just removed and is not made again here, so this passes only if set_file
        // creates it.
        ASSERT_TRUE(Log::get().set_file(log_file));
        set_error_box_shower([this](const std::string& title, const std::string& text) {
            shown.push_back({title, text});
            return true;
        });
    }
    void TearDown() override {
        // The shower holds a pointer to this fixture, and a display check may refer to a test's
        // local variable, so neither may stay installed after the test.
        set_error_box_shower({});
        set_display_check({});
        // Done before remove_all, so that the log no longer points into the folder being deleted.
        Log::get().set_file({});
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::filesystem::path log_file;
    std::vector<Shown> shown;
};

TEST_F(StartProblemReport, ThePlayerReadsItInABoxAndTheTerminalAndLogNameTheLog) {
    set_display_check([] { return true; });
    const StartProblem problem = already_running("the data folder '/tmp/x' is locked");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(report_start_problem(problem, true), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "kerbside is already running");
    // A box does not wrap by itself: the text comes in lines a box can show, between words.
    std::string flat = shown[0].text;
    std::size_t start = 0;
    while (start < flat.size()) {
        const std::size_t end = std::min(flat.find('\n', start), flat.size());
        // Line lengths are measured first, while the newlines are still in the text.
        EXPECT_LE(end - start, 72u) << flat.substr(start, end - start);
        start = end + 1;
    }
    // Wrapping can split a sentence between any two words. Turning newlines back into spaces lets
    // the searches below match whole sentences, provided that each break took the place of one
    // space.
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    EXPECT_NE(flat.find(problem.advice), std::string::npos) << shown[0].text;
    EXPECT_NE(flat.find("Details: the data folder '/tmp/x' is locked"), std::string::npos);
    EXPECT_NE(flat.find("The game's log is " + log_file.string() + "."), std::string::npos)
        << shown[0].text;

    EXPECT_NE(err.find("kerbside: cannot start: " + problem.advice), std::string::npos) << err;
    EXPECT_NE(err.find("kerbside: details: the data folder '/tmp/x' is locked"), std::string::npos);
    EXPECT_NE(err.find("kerbside: the log is " + log_file.string()), std::string::npos) << err;
    // ERROR is the tag of the log line checked below; here it would mean that the log had repeated
    // the problem on the terminal.
    EXPECT_EQ(err.find("ERROR"), std::string::npos) << "said once, in the player's words";

    // Read before TearDown detaches the log, so the line has to be in the file by the time
    // report_start_problem returns.
    const std::string logged = read_file(log_file);
    EXPECT_NE(logged.find("ERROR Cannot start: kerbside is already running: the data folder"),
              std::string::npos)
        << logged;
}

TEST_F(StartProblemReport, TheBoxIsShownOnlyWhereTheGameWouldHaveShownAWindow) {
    struct Case {
        bool may_show;
        bool display;
        std::size_t boxes;
    };
    for (const Case& c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.may_show) + " " + std::to_string(c.display));
        // The vector outlives a case: without this, the box from the first case would be counted
        // in the second, which expects none.
        shown.clear();
        set_display_check([&c] { return c.display; });
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(report_start_problem(no_graphics("no context"), c.may_show), 1);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown.size(), c.boxes);
        // The reason has to reach stderr in all three cases, with a box or without.
        EXPECT_NE(err.find("OpenGL 3.3 or OpenGL ES 3.0"), std::string::npos) << err;
    }
}

TEST_F(StartProblemReport, EveryBoxIsWordedForAPlayer) {
    const StartProblem problems[] = {
        assets_missing("no levels in /usr/share/kerbside"),
        already_running("locked"),
        data_folder_unusable("cannot create the data folder"),
        progress_unreadable("not a kerbside save"),
        no_graphics("cannot get an OpenGL 3.3 context"),
        game_files_damaged("Scene 'Boot' failed"),
    };
    for (const StartProblem& p : problems) {
        SCOPED_TRACE(p.title);
        EXPECT_EQ(p.title.rfind("kerbside", 0), 0u);
        // More than 40 characters rules out a bare label in place of advice.
        EXPECT_GT(p.advice.size(), 40u);
        // A player who started from a menu has no flags to give and no terminal to read.
        EXPECT_EQ(p.advice.find("--"), std::string::npos);
        EXPECT_EQ(p.advice.find("stderr"), std::string::npos);
    }
    // With no log file, the text says so instead of naming one.
    EXPECT_NE(start_problem_text(problems[0], {}).find("keeps no log file"), std::string::npos);
}

struct RunResult {
    // Stays -1 when popen fails; no test expects that code.
    int code = -1;
    std::string output;
};

// Runs the game through the shell and waits for it to end. The environment text goes in front of
// the command as it stands, so it can be VAR=value pairs or a call of env. Nothing is quoted, so
// the arguments must not contain spaces of their own.
RunResult run_game(const std::string& environment, const std::string& args) {
    // popen hands over stdout alone; 2>&1 adds stderr, where the start errors are written.
    const std::string command =
        environment + " " + std::string(KERBSIDE_BINARY) + " --log-level error " + args + " 2>&1";
    RunResult r;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // Read to the end before pclose: closing the pipe early could stop the game with SIGPIPE
        // and lose its last lines.
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
            r.output += buffer;
        }
        const int status = pclose(p);
        // pclose returns a wait status, not the exit code: on Linux, exit code 1 arrives as 256
        // and has to be unpacked.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

class StartProblemRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kerbside-start-run-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        // Made here, unlike in the fixture above, so that the folder exists when a test locks it
        // before any game has run.
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(StartProblemRun, ASecondCopyOnTheSameFolderSaysSoAndLogsIntoThatFolder) {
    // This local lives to the end of the test body, so the test process is the first copy for as
    // long as the game below runs.
    DataFolderLock first(dir);
    ASSERT_TRUE(first.held());
    const RunResult r = run_game("", "--headless --frames 1 --data-dir " + dir.string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("kerbside is already open"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the log is " + (dir / "kerbside.log").string()), std::string::npos)
        << r.output;
    EXPECT_NE(read_file(dir / "kerbside.log").find("Cannot start: kerbside is already running"),
              std::string::npos);
}

TEST_F(StartProblemRun, GraphicsTooOldForEitherOpenGlStopTheStartWithTheReason) {
    // Mesa can be made to offer less than the game needs.
    const std::string offscreen = "env -u KERBSIDE_GL SDL_VIDEODRIVER=offscreen";
    // Both offers fall short, 3.0 against 3.3 and ES 2.0 against ES 3.0, so falling back from one
    // to the other cannot help.
    const RunResult none =
        run_game(offscreen + " MESA_GL_VERSION_OVERRIDE=3.0 MESA_GLES_VERSION_OVERRIDE=2.0",
                 "--frames 1 --data-dir " + dir.string());
    EXPECT_EQ(none.code, 1) << none.output;
    EXPECT_NE(none.output.find("OpenGL 3.3 or OpenGL ES 3.0"), std::string::npos) << none.output;
    EXPECT_NE(read_file(dir / "kerbside.log").find("Cannot start: kerbside cannot draw"),
              std::string::npos);
    // With only OpenGL ES 3.0 to be had, the game draws with that.
    const RunResult es = run_game(offscreen + " MESA_GL_VERSION_OVERRIDE=3.0",
                                  "--frames 1 --data-dir " + dir.string());
    // The folder is the one from the failed run, so code 0 also shows that the failure left it
    // usable.
    EXPECT_EQ(es.code, 0) << es.output;
    const std::string logged = read_file(dir / "kerbside.log");
    EXPECT_NE(logged.find("trying OpenGL ES 3.0"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Drawing with OpenGL ES"), std::string::npos) << logged;
}

}  // namespace
}  // namespace kb::test
