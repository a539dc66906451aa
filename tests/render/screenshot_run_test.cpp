// The game's executable drawing offscreen and saving screenshots, and refusing a screenshot
// it could not write with a clear message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/pixel_image.h"

namespace kb {
namespace {

struct RunResult {
    // Stays -1 when the command can't be started, and is set to -1 when it ends other than by
    // exiting, so neither case can pass for one of the exit codes the tests expect (0, 1 or 2).
    int code = -1;
    std::string output;
};

// The runs' saves and log (one folder for the test process, removed after each test).
std::filesystem::path data_folder() {
    // The process id keeps test processes running side by side out of each other's folder. Within
    // one test the folder is the same for every run, so a second run finds what the first one
    // left.
    return std::filesystem::temp_directory_path() /
           ("kerbside-screenshot-data-" + std::to_string(::getpid()));
}

// Runs the game with `args`; `environment` goes before it (as in "env -u DISPLAY").
RunResult run(const std::string& args, const std::string& environment = "",
              const std::string& log_level = "error") {
    const auto data = data_folder();
    // The shell reads this left to right: variable settings or an `env` command have to come
    // before the binary to act on it. `popen` hands back standard output alone, so `2>&1` is what
    // brings error messages into `output`.
    const std::string command = environment + " " + std::string(KERBSIDE_BINARY) + " --data-dir " +
                                data.string() + " --log-level " + log_level + " " + args + " 2>&1";
    RunResult r;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // Reads to the end of the output before closing the pipe. A line longer than the buffer
        // arrives in pieces of up to 511 characters, which the appending joins again.
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
            r.output += buffer;
        }
        const int status = pclose(p);
        // `pclose` gives a wait status, not the exit code itself, so the code has to be unpacked
        // before it is compared.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

// Gives each test an empty start: the folder is made before the body and removed after it,
// together with the runs' data. That holds even when an ASSERT leaves the body early, since
// TearDown still runs.
class ScreenshotRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kerbside-shots-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(data_folder());
    }
    std::filesystem::path dir;
};

TEST_F(ScreenshotRun, HeadlessRunWritesTheLastFrameAsAPng) {
    const auto file = dir / "boot.png";
    const RunResult r = run("--headless --frames 3 --screenshot " + file.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const auto image = PixelImage::load_png(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 720);
}

TEST_F(ScreenshotRun, AWindowedRunNeedsADisplayOrAnOffscreenDriver) {
    // Clears whatever the machine running the tests has set, so a desktop session's display can't
    // change the result. `env` takes its `-u` options first and assignments after them, which lets
    // the next run add its own SDL_VIDEODRIVER at the end.
    const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    // Asked for explicitly, the offscreen driver plays the game in a window nobody sees.
    const RunResult offscreen = run("--frames 5", no_display + " SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(offscreen.code, 0) << offscreen.output;
    // Otherwise, with no display, the game says so rather than run invisibly...
    const RunResult refused = run("--frames 5", no_display);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find("no display"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--headless"), std::string::npos) << refused.output;
    // ...except for a screenshot, which is drawn offscreen.
    const auto file = dir / "windowed.png";
    // No `--headless` here: the screenshot request alone has to be enough.
    const RunResult shot = run("--frames 2 --screenshot " + file.string(), no_display);
    EXPECT_EQ(shot.code, 0) << shot.output;
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ScreenshotRun, TheDrawingQualityIsChosenAndLoggedAtStart) {
    struct Case {
        std::string quality;
        std::string logged;
    };
    // The newline ends the match right after the level, so a line that goes on, such as "Drawing
    // quality low (low, from the options)", would not count.
    const Case cases[] = {
        {"auto", "(auto: a "},  // which level depends on the machine's renderer
        {"low", "Drawing quality low\n"},
        {"medium", "Drawing quality medium\n"},
        {"high", "Drawing quality high\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const auto file = dir / ("quality_" + c.quality + ".png");
        const RunResult r =
            run("--headless --frames 2 --quality " + c.quality + " --screenshot " + file.string(),
                "", "info");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find(c.logged), std::string::npos) << r.output;
        // Whatever the 3D view's resolution, the picture is the window's.
        const auto image = PixelImage::load_png(file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 1280);
        EXPECT_EQ(image->height(), 720);
    }
}

TEST_F(ScreenshotRun, TheSettingsFileChoosesTheQualityUnlessTheFlagDoes) {
    std::filesystem::create_directories(dir / "config" / "kerbside");
    std::FILE* f = std::fopen((dir / "config" / "kerbside" / "settings.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"quality\": \"medium\"}", f);
    // Closing flushes the text to disk; the game is another process and could otherwise read an
    // empty file.
    std::fclose(f);
    const std::string config = "XDG_CONFIG_HOME=" + (dir / "config").string();
    const std::string shot = " --screenshot " + (dir / "settings.png").string();
    const RunResult from_file = run("--headless --frames 2" + shot, config, "info");
    ASSERT_EQ(from_file.code, 0) << from_file.output;
    EXPECT_NE(from_file.output.find("Drawing quality medium\n"), std::string::npos)
        << from_file.output;
    // The settings file still says medium, so "high" can only come from the flag.
    const RunResult flag = run("--headless --frames 2 --quality high" + shot, config, "info");
    ASSERT_EQ(flag.code, 0) << flag.output;
    EXPECT_NE(flag.output.find("Drawing quality high\n"), std::string::npos) << flag.output;
}

// The options screen's display choices reach the running window at once: the quality is
// drawn anew, the window takes the chosen size, and both are in the settings file after.
TEST_F(ScreenshotRun, DisplayOptionsApplyToTheRunningWindow) {
    // The test creates no config folder, so the settings file read at the end can only have been
    // written by the game.
    const auto script = dir / "options.script";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "load 1\nframes 2\ncall OptionsScreen.NextQuality\n"
        "call OptionsScreen.NextWindowSize\nframes 3\n"
        "expect log \"Drawing quality low (low, from the options)\"\n",
        f);
    std::fclose(f);
    const std::string config = "XDG_CONFIG_HOME=" + (dir / "config").string();
    const auto file = dir / "options.png";
    const RunResult r =
        run("--headless --script " + script.string() + " --screenshot " + file.string(), config,
            "info");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto image = PixelImage::load_png(file);
    ASSERT_TRUE(image);
    // The headless runs above, with no size chosen, give 1280 by 720; one step of the window size
    // makes it 1600 by 900.
    EXPECT_EQ(image->width(), 1600);
    EXPECT_EQ(image->height(), 900);
    std::FILE* in = std::fopen((dir / "config" / "kerbside" / "settings.json").c_str(), "r");
    ASSERT_NE(in, nullptr);
    std::string text(4096, '\0');
    // Cuts the buffer down to the bytes really read, at most 4096, so no padding zeros remain in
    // the text.
    text.resize(std::fread(text.data(), 1, text.size(), in));
    std::fclose(in);
    EXPECT_NE(text.find("\"quality\": \"low\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"width\": 1600"), std::string::npos) << text;
}

TEST_F(ScreenshotRun, AScreenshotThatCannotBeWrittenIsRefusedBeforeDrawing) {
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"--headless --screenshot " + (dir / "missing" / "x.png").string(), 2, "does not exist"},
        {"--headless --screenshot " + dir.string(), 2, "is a folder"},
        {"--headless --frames 0 --screenshot " + (dir / "x.png").string(), 2, "at least one frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // Exactly one line: the refusal stands alone, with no usage text or second error around
        // it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
}  // namespace kb
