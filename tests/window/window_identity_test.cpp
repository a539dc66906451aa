// The window names its desktop entry and carries the game's icon, so docks and task bars
// show the game's own picture beside its menu entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/window/game_icon.h"
#include "engine/window/window.h"

namespace kb::test {
namespace {

// Checks the two things a desktop uses to recognise the game: its identity and its picture. The
// first test ties one constant, kAppId, to both the packaged desktop entry and the environment
// variables found after a window opens. The second draws the icon straight into memory and samples
// a few pixels, with no window needed.
TEST(WindowIdentity, TheWindowClassIsTheDesktopEntrysId) {
    const std::filesystem::path entry = std::filesystem::path(KERBSIDE_TEST_DIR) / ".." /
                                        "packaging" / (std::string(kAppId) + ".desktop");
    std::ifstream in(entry);
    ASSERT_TRUE(in) << entry;
    std::string wm_class;
    for (std::string line; std::getline(in, line);) {
        // Matches only at the start of a line. If the entry lacks the key, wm_class stays empty
        // and the comparison below fails.
        if (line.rfind("StartupWMClass=", 0) == 0) {
            wm_class = line.substr(line.find('=') + 1);
        }
    }
    EXPECT_EQ(wm_class, kAppId);

    // Cleared first so that values inherited from the shell cannot pass for ones set while opening
    // the window.
    unsetenv("SDL_VIDEO_X11_WMCLASS");
    unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
    WindowSettings settings;
    settings.offscreen = true;
    std::string error;
    auto window = Window::open(settings, &error);
    ASSERT_TRUE(window) << error;
    for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_STREQ(value, kAppId) << name;
    }
}

TEST(WindowIdentity, TheIconIsACarOnARoundedSquare) {
    constexpr int kSize = 64;
    const std::vector<unsigned char> pixels = draw_game_icon(kSize);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSize * kSize * 4));
    const auto at = [&](int x, int y) {
        // Rows run one after another at four bytes a pixel, red first and alpha last: (32, 40)
        // starts at byte (40 * 64 + 32) * 4 = 10368.
        return &pixels[(static_cast<std::size_t>(y) * kSize + x) * 4];
    };
    EXPECT_EQ(at(0, 0)[3], 0) << "the corners are clear, outside the rounded square";
    EXPECT_EQ(at(kSize - 1, kSize - 1)[3], 0);
    const unsigned char* car = at(kSize / 2, kSize * 5 / 8);  // the bonnet, below the roof
    EXPECT_EQ(car[3], 255);
    EXPECT_GT(car[0], 150) << "a red car";
    EXPECT_LT(car[1], 80);
    const unsigned char* asphalt = at(kSize / 8, kSize / 2);
    EXPECT_EQ(asphalt[3], 255);
    EXPECT_LT(asphalt[0], 100) << "dark asphalt beside the bay";
}

}  // namespace
}  // namespace kb::test
