// The menu by keys and pad: where the focus lands on each panel as it opens, that pressing
// the focused button is the click's operation, and that the pad's B is Back.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "menu_fixture.h"

namespace kb::test {
namespace {

class MenuFocusTest : public MenuFixture {
  protected:
    std::string focused() {
        GameObject* o = engine.system<UiSystem>()->focused();
        return o != nullptr ? o->name() : "(none)";
    }
    void key(const std::string& name) {
        input().push_key(name, true);
        frames(1);
        input().push_key(name, false);
        frames(1);
    }
    void pad(const std::string& name) {
        input().push_pad_button(0, name, true);
        frames(1);
        input().push_pad_button(0, name, false);
        frames(1);
    }
    Input& input() { return *engine.system<Input>(); }
};

TEST_F(MenuFocusTest, EachPanelOpensOnItsWayForward) {
    open_menu();
    frames(1);
    EXPECT_EQ(focused(), "Play");
    key("return");
    EXPECT_EQ(panels(), "10000");
    EXPECT_EQ(focused(), "SelectLevels") << "the free car is owned";
    key("return");
    EXPECT_EQ(panels(), "01000");
    EXPECT_EQ(focused(), "Levels1") << "the furthest open level";
    key("escape");
    EXPECT_EQ(panels(), "10000");
    EXPECT_EQ(focused(), "SelectLevels") << "where it was";
    key("escape");
    EXPECT_EQ(panels(), "00001");
    key("down");
    EXPECT_EQ(focused(), "Setting");
    key("space");
    EXPECT_EQ(panels(), "00101");
    EXPECT_EQ(focused(), "volumeSlider");
}

TEST_F(MenuFocusTest, TheQuitConfirmationOpensOnStayAndPadBIsBack) {
    open_menu();
    frames(1);
    pad("b");  // Back on the main menu: the confirmation alone
    EXPECT_EQ(panels(), "00010");
    EXPECT_EQ(focused(), "no") << "a stray press keeps the player in the game";
    pad("b");
    EXPECT_EQ(panels(), "00001");
    EXPECT_EQ(focused(), "Play");
}

TEST_F(MenuFocusTest, OnANotOwnedCarTheShowroomFocusIsBuy) {
    open_showroom();
    key("right");
    EXPECT_EQ(focused(), "CarForword");
    key("return");
    EXPECT_TRUE(shown("buyCarBtn"));
    key("down");
    EXPECT_EQ(focused(), "buyCarBtn");
}

}  // namespace
}  // namespace kb::test
