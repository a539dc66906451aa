// The controls screen on a second keyboard layout, installed through the game's own seam: the
// rows show the layout's names for the keys' places, a key chosen there is bound by its place
// and stored by the place's own name, and the message reads as a sentence in the layout's
// names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "input/second_layout.h"
#include "menu_fixture.h"
#include "screens/bindings_screen.h"

namespace kb::test {
namespace {

class BindingsLayoutTest : public MenuFixture {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kerbside-bindings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        settings = &engine.add_system<GameSettings>(Settings{}, folder / "settings.json");
        MenuFixture::SetUp();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void key(const std::string& name, bool down) {
        engine.system<Input>()->push_key(name, down);
        frames(1);
    }
    std::string text(const std::string& name) {
        return engine.find_any(name)->get_component<Text>()->text();
    }
    std::filesystem::path folder;
    GameSettings* settings = nullptr;
};

TEST_F(BindingsLayoutTest, KeysAreBoundByPlaceAndShownByTheLayoutsNames) {
    const FrenchLayoutInForce french;
    open_menu();
    BindingsScreen& screen = *engine.find_first<BindingsScreen>();
    screen.Open();
    frames(1);
    EXPECT_EQ(text("Bound_accelerate"), "Up, Z   |   Right trigger");
    EXPECT_EQ(text("Bound_left"), "Left, Q   |   D-pad left, Left stick left");
    EXPECT_EQ(text("Bound_tilt_left"), "A   |   -");

    screen.BindKey(0);
    frames(1);
    key("m", true);  // on this layout, the key where a US keyboard has ";"
    key("m", false);
    EXPECT_EQ(text("BindingsMessage"), "M now accelerates.");
    EXPECT_EQ(text("Bound_accelerate"), "Up, Z, M   |   Right trigger");
    const ControlBindings& b = settings->settings().bindings;
    EXPECT_EQ(b.key_owner(scancode_from_name(";")), DriveAction::Accelerate);
    std::ifstream in(folder / "settings.json");
    std::ostringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("\"W\",\n      \";\""), std::string::npos) << saved.str();

    // The key that prints A sits where a US keyboard has Q: it already tilts left.
    screen.BindKey(1);
    frames(1);
    key("a", true);
    key("a", false);
    EXPECT_EQ(text("BindingsMessage"), "Not bound: A already tilts left.");
}

}  // namespace
}  // namespace kb::test
