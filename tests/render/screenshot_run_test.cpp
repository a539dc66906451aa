// The game's executable drawing offscreen and saving screenshots, and refusing a screenshot
// it could not write with a clear message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/pixel_image.h"

namespace kb {
namespace {

struct RunResult {
    int code = -1;
    std::string output;
};

RunResult run(const std::string& args) {
    const auto data = std::filesystem::temp_directory_path() / "kerbside-screenshot-data";
    const std::string command = std::string(KERBSIDE_BINARY) + " --data-dir " + data.string() +
                                " --log-level error " + args + " 2>&1";
    RunResult r;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
            r.output += buffer;
        }
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

class ScreenshotRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kerbside-shots-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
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

TEST_F(ScreenshotRun, AWindowedRunOpensDrawsAndStops) {
    // With no display the window is drawn offscreen; the run ends after its frames.
    const RunResult r = run("--frames 5");
    EXPECT_EQ(r.code, 0) << r.output;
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
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
}  // namespace kb
