// Key and pad navigation: which elements take the focus and in what order, arrows on a grid,
// sliders, pressing, the topmost panel, the stick's dead zone and repeat, and that nothing
// happens where no panel is open.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/slider.h"
#include "ui/ui_fixture.h"

namespace kb::test {
namespace {

// The tests queue input, run frames to have it handled, then read the result from ui() and from
// the calls that controls has recorded. Panels are built before a frame too, since the focus is
// checked only after one has run.
class FocusTest : public UiFixture {
  protected:
    // Press and release go into separate frames, so each call is one complete tap and moves time
    // on by two frames. A key that must stay down, such as Shift, is pushed directly instead.
    void key(const std::string& name) {
        input().push_key(name, true);
        frame();
        input().push_key(name, false);
        frame();
    }
    void pad(const std::string& button) {
        input().push_pad_button(0, button, true);
        frame();
        input().push_pad_button(0, button, false);
        frame();
    }
    // With no focus this gives a text that matches no element's name, so a failed comparison
    // prints it instead of reading through null.
    std::string focused() {
        GameObject* o = ui().focused();
        return o != nullptr ? o->name() : "(none)";
    }
    // A panel with a scope and a 3 x 2 grid of buttons named by row and column, each calling
    // SelectLevel with its number (1..6, reading order).
    GameObject& grid_panel(const std::string& name = "Panel") {
        GameObject& panel = make_panel(*canvas, name, fill_parent());
        panel.add_component<FocusScope>();
        int n = 1;
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Columns stand at x -300, 0 and 300, rows at y 100 and -100, measured from the
                // centre with y upwards. Row 0 is therefore the upper one.
                const float x = -300.0f + 300.0f * static_cast<float>(col);
                const float y = 100.0f - 200.0f * static_cast<float>(row);
                // The number rises with each button made: B00 gets 1, B02 gets 3, B11 gets 5 and
                // B12 gets 6. Tests tell from it which button was pressed.
                make_button(panel, "B" + std::to_string(row) + std::to_string(col),
                            at({0.5f, 0.5f}, {x, y}, {200, 80}), "", *controls, "SelectLevel", n++);
            }
        }
        return panel;
    }
};

TEST_F(FocusTest, TabWalksTheReadingOrderBothWaysAndWraps) {
    grid_panel();
    frame();
    EXPECT_EQ(focused(), "B00") << "the first in reading order when no first is named";
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        key("tab");
        seen.push_back(focused());
    }
    // Six taps over six buttons: five reach B12 and the sixth wraps to B00, where the backward
    // walk then starts.
    EXPECT_EQ(seen, (std::vector<std::string>{"B01", "B02", "B10", "B11", "B12", "B00"}));
    input().push_key("left shift", true);
    key("tab");
    EXPECT_EQ(focused(), "B12") << "Shift+Tab goes back, wrapping";
    key("tab");
    EXPECT_EQ(focused(), "B11");
    input().push_key("left shift", false);
    frame();
    EXPECT_TRUE(controls->calls.empty()) << "moving the focus presses nothing";
}

TEST_F(FocusTest, ArrowsAndTheDpadMoveToTheNearestElementThatWay) {
    grid_panel();
    frame();
    struct Step {
        const char* input;
        bool on_pad;
        const char* lands_on;
    };
    // Each step starts where the one before it ended, so the order matters. The second "down"
    // starts on the bottom row and must stay on B11, without wrapping to the top.
    const Step steps[] = {
        {"right", false, "B01"}, {"down", false, "B11"},   {"down", false, "B11"},  // nothing below
        {"left", false, "B10"},  {"up", false, "B00"},     {"dpright", true, "B01"},
        {"dpdown", true, "B11"}, {"dpright", true, "B12"}, {"dpup", true, "B02"},
    };
    for (const Step& s : steps) {
        if (s.on_pad) {
            pad(s.input);
        } else {
            key(s.input);
        }
        EXPECT_EQ(focused(), s.lands_on) << "after " << s.input;
    }
}

// A wide button in a corner over a grid (a panel's Back over a level list): left of it is
// nothing, though the grid's first button sticks out a little further left below it.
TEST_F(FocusTest, AMoveTakesOnlyWhatLiesBeyondTheElementsEdgeThatWay) {
    GameObject& panel = make_panel(*canvas, "Panel", fill_parent());
    panel.add_component<FocusScope>();
    // Wide covers x 100 to 250 and the button below it 88 to 184. The lower one starts 12 units
    // further left, yet they overlap across, so neither counts as left or right of the other.
    make_button(panel, "Wide", at({0.0f, 1.0f}, {100, -60}, {150, 76}), "", *controls,
                "SelectLevel", 1);
    make_button(panel, "Below", at({0.0f, 1.0f}, {88, -170}, {96, 80}), "", *controls,
                "SelectLevel", 2);
    frame();
    ui().set_focus(panel.find_child("Wide"));
    key("left");
    EXPECT_EQ(focused(), "Wide") << "nothing lies left of it";
    key("down");
    EXPECT_EQ(focused(), "Below");
    key("right");
    EXPECT_EQ(focused(), "Below") << "the wide one above is not to its right either";
    key("up");
    EXPECT_EQ(focused(), "Wide");
}

// The focus goes B00, B01, B11, which carry 1, 2 and 5. Comparing the whole list also catches a
// second call made on release.
TEST_F(FocusTest, ReturnSpaceAndPadAPressTheFocusedButtonOnceEach) {
    grid_panel();
    frame();
    key("return");
    key("right");
    key("space");
    key("down");
    pad("a");
    EXPECT_EQ(controls->calls,
              (std::vector<std::string>{"SelectLevel 1", "SelectLevel 2", "SelectLevel 5"}));
}

// Three of the four buttons are each ruled out for a different reason: not interactable, a hold
// button, inactive. Only Open is left, though it is made last and stands furthest right.
TEST_F(FocusTest, OnlyClickButtonsAndSlidersThatCanActTakeTheFocus) {
    GameObject& panel = make_panel(*canvas, "Panel", fill_parent());
    panel.add_component<FocusScope>();
    Button& locked = make_button(panel, "Locked", at({0.5f, 0.5f}, {-300, 0}, {200, 80}), "",
                                 *controls, "Retry");
    locked.set_interactable(false);
    // If the pedal could be pressed from the keys, it would set accelerate, which is checked at
    // the end.
    make_hold_button(panel, "Pedal", at({0.5f, 0.5f}, {-100, 0}, {200, 80}), "")
        .on_press(*controls, "ToogleAccelerate", true)
        .on_release(*controls, "ToogleAccelerate", false);
    Button& hidden =
        make_button(panel, "Hidden", at({0.5f, 0.5f}, {100, 0}, {200, 80}), "", *controls, "Retry");
    hidden.game_object().set_active(false);
    make_button(panel, "Open", at({0.5f, 0.5f}, {300, 0}, {200, 80}), "", *controls, "Retry");
    frame();
    EXPECT_EQ(focused(), "Open");
    key("tab");
    key("left");
    EXPECT_EQ(focused(), "Open") << "nothing else can take it";
    key("return");
    EXPECT_EQ(controls->calls, (std::vector<std::string>{"Retry"}));
    EXPECT_FALSE(controls->accelerate);
}

TEST_F(FocusTest, LeftAndRightChangeAFocusedSliderUpAndDownLeaveIt) {
    GameObject& panel = make_panel(*canvas, "Panel", fill_parent());
    panel.add_component<FocusScope>();
    Slider& slider = make_slider(panel, "Volume", at({0.5f, 0.5f}, {0, 100}, {300, 40}), 0.0f, 1.0f,
                                 0.5f, *controls, "Volume");
    make_button(panel, "Back", at({0.5f, 0.5f}, {0, -100}, {200, 80}), "", *controls, "Retry");
    frame();
    EXPECT_EQ(focused(), "Volume");
    key("right");
    key("right");
    key("left");
    // Two steps up and one down from 0.5 leave one step of 0.1. The eight that follow would reach
    // 1.4 without the upper limit.
    EXPECT_NEAR(slider.value(), 0.6f, 1e-5f);
    ASSERT_EQ(controls->volumes.size(), 3u) << "each step runs the slider's bindings";
    for (int i = 0; i < 8; ++i) {
        key("right");
    }
    EXPECT_FLOAT_EQ(slider.value(), 1.0f) << "kept in range";
    key("down");
    EXPECT_EQ(focused(), "Back");
    key("up");
    EXPECT_EQ(focused(), "Volume");
}

TEST_F(FocusTest, TheTopmostPanelHoldsTheFocusAndTheOneBelowRemembersIts) {
    grid_panel("Below");
    frame();
    // Moves off B00, the default, so that coming back to B01 later shows a remembered focus and
    // not a fresh choice.
    key("right");
    EXPECT_EQ(focused(), "B01");
    GameObject& above = make_panel(*canvas, "Above", fill_parent());
    auto& scope = above.add_component<FocusScope>();
    Button& later =
        make_button(above, "Later", at({0.5f, 0.5f}, {-200, 0}, {200, 80}), "", *controls, "Retry");
    Button& rate =
        make_button(above, "Rate", at({0.5f, 0.5f}, {200, 0}, {200, 80}), "", *controls, "Retry");
    // Later stands to the left and would come first in reading order, so landing on Rate can only
    // come from this list. It is set before the frame that first gives this panel the focus.
    scope.first = {rate.game_object().ref(), later.game_object().ref()};
    frame();
    EXPECT_EQ(focused(), "Rate") << "the named first focus";
    key("return");
    EXPECT_EQ(controls->calls, (std::vector<std::string>{"Retry"}));
    above.set_active(false);
    frame();
    EXPECT_EQ(focused(), "B01") << "back where it was on the panel below";
}

TEST_F(FocusTest, WithNoPanelOpenTheKeysAreLeftAlone) {
    // The driving screen: buttons on the canvas, no focus scope.
    make_button(*canvas, "Pause", at({0.5f, 0.5f}, {0, 0}, {200, 80}), "", *controls, "Retry");
    frame();
    for (const char* k : {"tab", "right", "return", "space"}) {
        key(k);
    }
    pad("a");
    EXPECT_EQ(ui().focused(), nullptr);
    EXPECT_TRUE(controls->calls.empty());
}

TEST_F(FocusTest, APausedScopeLetsTheKeysThrough) {
    GameObject& panel = grid_panel();
    bool waiting = true;
    // The scope asks this function about a local variable by reference, so waiting has to outlive
    // every frame that may call it.
    panel.get_component<FocusScope>()->paused = [&waiting] { return waiting; };
    frame();
    key("right");
    key("return");
    // A paused scope still holds its focus on B00; it only ignores the keys. They are not kept for
    // later either: after the pause, one "right" leads to B01.
    EXPECT_EQ(focused(), "B00");
    EXPECT_TRUE(controls->calls.empty());
    waiting = false;
    key("right");
    EXPECT_EQ(focused(), "B01");
}

TEST_F(FocusTest, TheStickMovesPastItsDeadZoneAndRepeatsWhileHeldEvenWhenPaused) {
    GameObject& panel = make_panel(*canvas, "Panel", fill_parent());
    panel.add_component<FocusScope>();
    // Eight buttons in one row, centres 160 apart from -560 to 560, leave room for several repeats
    // before the end of the row.
    for (int i = 0; i < 8; ++i) {
        make_button(panel, "C" + std::to_string(i),
                    at({0.5f, 0.5f}, {-560.0f + 160.0f * static_cast<float>(i), 0}, {120, 80}), "",
                    *controls, "Retry");
    }
    // The repeat has to be timed by a clock that runs on at time scale zero, or the stick would
    // stop after its first step.
    engine.time().set_time_scale(0.0f);  // a pause panel stops game time, not the menus
    frame();
    input().push_pad_axis(0, "leftx", 0.4f);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_EQ(focused(), "C0") << "inside the dead zone";
    input().push_pad_axis(0, "leftx", 0.9f);
    frame();
    EXPECT_EQ(focused(), "C1") << "one step at once";
    for (int i = 0; i < 20; ++i) {  // a third of a second: under the repeat delay
        frame();
    }
    EXPECT_EQ(focused(), "C1");
    for (int i = 0; i < 24; ++i) {  // 0.4 s more: past the delay, then a repeat every 0.12 s
        frame();
    }
    // Some 44 frames, about 0.73 s, have passed since the first step, giving three repeats: C2,
    // C3, C4. With 0.12 s between repeats, the first must come roughly 0.37 to 0.49 s after that
    // step. Changing the delay or the frame counts can shift this result.
    EXPECT_EQ(focused(), "C4");
    // The stick rests at the centre for a frame, so the push to the left counts as a new one and
    // moves at once, from C4 to C3.
    input().push_pad_axis(0, "leftx", 0.0f);
    frame();
    input().push_pad_axis(0, "leftx", -1.0f);
    frame();
    EXPECT_EQ(focused(), "C3") << "let go and pushed the other way: one step at once";
}

TEST_F(FocusTest, ADrivingInputStillHeldWhenAPanelOpensMovesNothing) {
    // Accelerating with the up arrow and steering with the stick as the result card opens.
    input().push_key("up", true);
    // Both inputs are seen by a frame before the panel exists, which makes them held inputs and
    // not new ones when it opens.
    input().push_pad_axis(0, "leftx", 1.0f);
    frame();
    GameObject& panel = grid_panel();
    // B11 has a neighbour above and one to the right, so a move by either held input would show.
    // From B00 the held "up" could go nowhere and would prove nothing.
    panel.get_component<FocusScope>()->first = {panel.find_child("B11")->ref()};
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    EXPECT_EQ(focused(), "B11") << "held through a second: no move, no repeat";
    input().push_key("up", false);
    input().push_pad_axis(0, "leftx", 0.0f);
    // This frame sees the stick back at the centre; the next push then counts as new.
    frame();
    input().push_pad_axis(0, "leftx", 1.0f);
    frame();
    EXPECT_EQ(focused(), "B12") << "pushed again after letting go, it moves";
}

TEST_F(FocusTest, TheMouseHoversAndHidesTheRingAKeyShowsItAgainFromWhatWasClicked) {
    grid_panel();
    frame();
    EXPECT_TRUE(ui().focus_ring_visible());
    EXPECT_EQ(ui().hovered(), nullptr);
    // B12 sits at (940, 260) on the 1280 x 720 screen.
    input().push_mouse_position({940, 260});
    frame();
    ASSERT_NE(ui().hovered(), nullptr);
    EXPECT_EQ(ui().hovered()->name(), "B12");
    EXPECT_FALSE(ui().focus_ring_visible());
    EXPECT_EQ(focused(), "B00") << "hovering alone moves no focus";
    // The pointer stays at the position pushed earlier, so the click lands on B12, whose number is
    // 6.
    input().push_mouse_button(0, true);
    frame();
    input().push_mouse_button(0, false);
    frame();
    EXPECT_EQ(controls->calls, (std::vector<std::string>{"SelectLevel 6"}));
    key("left");
    EXPECT_TRUE(ui().focus_ring_visible());
    // From B00 "left" would have found nothing and stayed. Reaching B11 shows that the click had
    // moved the focus to B12, which hovering did not.
    EXPECT_EQ(focused(), "B11") << "the keys carry on from the clicked button";
}

}  // namespace
}  // namespace kb::test
