// Pointer routing: several fingers at once, each to its own element; what can and cannot be
// pressed; the immediate-mode stream; sliders.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "ui/ui_fixture.h"

namespace kb::test {
namespace {

// A finger stays with the element it went down on until it lifts, and ids 3 and 7 tell the two
// apart. The pedal reaches the controls through press and release hooks bound by name, the wheel
// through EventTrigger handlers, so a mix-up would show in either record.
TEST_F(UiFixture, TwoFingersEachDriveTheirOwnElement) {
    // A pedal bottom-right, a steering wheel bottom-left.
    Button& pedal =
        make_hold_button(*canvas, "Accelerate", at({1, 0}, {-150, 150}, {200, 200}), "");
    pedal.on_press(*controls, "ToogleAccelerate", true)
        .on_release(*controls, "ToogleAccelerate", false);
    Image& wheel = make_image(*canvas, "Wheel", at({0, 0}, {200, 200}, {300, 300}));
    auto& trigger = wheel.game_object().add_component<EventTrigger>();
    trigger.add(UiEventType::PointerDown, *controls, &Controls::PressEvent);
    trigger.add(UiEventType::Drag, *controls, &Controls::DragEvent);
    trigger.add(UiEventType::PointerUp, *controls, &Controls::ReleaseEvent);

    // The anchor also picks the element's own pinned corner, so the pedal's bottom-right corner
    // sits at 1280 - 150 = 1130, 150 and it covers x 930 to 1130, y 150 to 350. This touch lands
    // on that corner.
    input().push_touch_down(3, {1130, 150});  // on the pedal
    frame();
    EXPECT_TRUE(controls->accelerate);
    input().push_touch_down(7, {200, 300});  // on the wheel
    frame();
    input().push_touch_move(7, {300, 200});
    input().push_touch_move(3, {1100, 160});  // the pedal finger wobbles: no effect on the wheel
    frame();
    // The wheel covers 200 to 500 both ways, so this release falls below its lower edge; the wheel
    // must still hear it because finger 7 was pressed there.
    input().push_touch_up(7, {320, 180});
    frame();
    EXPECT_TRUE(controls->accelerate) << "the pedal is still held by its own finger";
    // The exact list matters: a stray entry from finger 3's move in the same frame would make it
    // longer.
    EXPECT_EQ(controls->wheel,
              (std::vector<std::string>{"down 7 200,300", "drag 7 300,200", "up 7 320,180"}));
    input().push_touch_up(3, {1100, 160});
    frame();
    EXPECT_FALSE(controls->accelerate);
    EXPECT_EQ(controls->wheel.size(), 3u);
}

// Records, at every physics step, whether the pedal is down.
class PedalSteps : public Component {
    KB_COMPONENT(PedalSteps)
  public:
    // One entry is added per physics step, so the length of the list counts the steps and each
    // value shows what that step saw.
    void fixed_update() override { seen.push_back(controls->accelerate); }
    // Must be set before the engine first steps, as fixed_update() reads through it without a
    // check.
    Controls* controls = nullptr;
    std::vector<bool> seen;
};
KB_REGISTER_COMPONENT(PedalSteps) {}

TEST_F(UiFixture, AFingerDrivesEveryPhysicsStepOfItsOwnFrame) {
    // A long frame (a slow machine's, five steps) must not run its steps on the pedal as it
    // was before the finger came down or went up.
    Button& pedal =
        make_hold_button(*canvas, "Accelerate", at({1, 0}, {-150, 150}, {200, 200}), "");
    pedal.on_press(*controls, "ToogleAccelerate", true)
        .on_release(*controls, "ToogleAccelerate", false);
    auto& steps = engine.create_object("Steps").add_component<PedalSteps>();
    steps.controls = controls;
    frame();
    // Drops what the warm-up frame recorded, so the next comparison covers the steps of the long
    // frame alone.
    steps.seen.clear();
    input().push_touch_down(0, {1130, 150});
    engine.step(0.1f);
    // Five equal values prove both the step count and the order: had input been applied after
    // physics, the first steps would still read false.
    EXPECT_EQ(steps.seen, std::vector<bool>(5, true));
    steps.seen.clear();
    input().push_touch_up(0, {1130, 150});
    engine.step(0.1f);
    EXPECT_EQ(steps.seen, std::vector<bool>(5, false));
}

TEST_F(UiFixture, OnlyAReachableInteractableButtonClicks) {
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer; all they change comes in through the parameters.
        void (*arrange)(GameObject& panel, Button& button, GameObject& canvas);
        bool clicks;
    };
    const Case cases[] = {
        {"open and interactable", [](GameObject&, Button&, GameObject&) {}, true},
        {"not interactable", [](GameObject&, Button& b, GameObject&) { b.set_interactable(false); },
         false},
        {"panel closed", [](GameObject& p, Button&, GameObject&) { p.set_active(false); }, false},
        {"covered by a later panel",
         [](GameObject&, Button&, GameObject& c) { make_panel(c, "Cover"); }, false},
        {"behind a disabled image",
         [](GameObject&, Button&, GameObject& c) {
             // Disables the component and leaves the object active, so what is tested is that an
             // image that is not enabled blocks no touches.
             make_panel(c, "Cover").get_component<Image>()->set_enabled(false);
         },
         true},
        {"under a label",
         [](GameObject&, Button&, GameObject& c) {
             // The label fills the whole canvas and comes after the button, yet text must let the
             // tap through.
             make_label(c, "Caption", fill_parent(), "Retry");
         },
         true},
        {"its canvas below another",
         [](GameObject&, Button&, GameObject& c) {
             // This changes the canvas shared by all the cases and is not undone, so the case
             // stands last. With order 0 against the popup's 5, the shade lies on top.
             c.get_component<Canvas>()->sort_order = 0;
             make_panel(make_canvas(c.engine(), "Popup", 5), "Shade");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& panel = make_panel(*canvas, "FailedPanel");
        Button& retry = make_button(panel, "Retry", at({0.5f, 0.5f}, {0, 0}, {300, 100}), "Retry",
                                    *controls, "Retry");
        c.arrange(panel, retry, *canvas);
        // The controls outlive each case, so a click recorded by an earlier one would be counted
        // again here.
        controls->calls.clear();
        tap({640, 360});
        EXPECT_EQ(controls->calls.size(), c.clicks ? 1u : 0u);
        // Leftovers would spoil the next case, for instance an old cover blocking its button. Most
        // cases create just some of these, hence the null check; the shade is not listed because
        // it sits under the popup canvas.
        for (const char* name : {"FailedPanel", "Cover", "Caption", "Popup"}) {
            if (GameObject* o = engine.find_any(name)) {
                engine.destroy_immediate(*o);
            }
        }
    }
}

TEST_F(UiFixture, AClickNeedsTheReleaseOverTheButtonButReleaseHooksAlwaysRun) {
    Button& b = make_button(*canvas, "Levels", at({0.5f, 0.5f}, {0, 0}, {200, 100}), "3", *controls,
                            "SelectLevel", 3);
    b.on_release(*controls, "ToogleAccelerate", false);
    // Set by hand, since this button has no press hook for it; the release hook is then what turns
    // it false.
    controls->accelerate = true;
    input().push_touch_down(0, {640, 360});
    frame();
    // The button covers x 540 to 740 and y 310 to 410, so this point is well outside it.
    input().push_touch_move(0, {100, 100});
    frame();
    input().push_touch_up(0, {100, 100});
    frame();
    EXPECT_TRUE(controls->calls.empty());
    EXPECT_FALSE(controls->accelerate);
    tap({650, 370});
    EXPECT_EQ(controls->calls, std::vector<std::string>{"SelectLevel 3"});
    // Both a name that is not registered and an argument of the wrong type must fail while
    // binding, not later at the click.
    EXPECT_THROW(b.bind(*controls, "NoSuchOperation"), std::invalid_argument);
    EXPECT_THROW(b.bind(*controls, "SelectLevel", std::string("three")), std::invalid_argument);
}

TEST_F(UiFixture, SliderPassesItsNewValue) {
    Slider& slider = make_slider(*canvas, "volumeSlider", at({0.5f, 0.5f}, {0, 0}, {400, 40}), 0.0f,
                                 1.0f, 1.0f, *controls, "Volume");
    slider.bind(*controls, "VolumeController");
    // The slider spans x 440 to 840, so the value is (540 - 440) / 400 = 0.25.
    input().push_touch_down(0, {540, 360});  // a quarter along
    frame();
    input().push_touch_move(0, {2000, 360});  // dragged past the right end
    frame();
    input().push_touch_up(0, {2000, 360});
    frame();
    // The slider starts at 1, so the press and the drag are two changes, and the position past the
    // end is clamped to 1. The release at the same spot adds nothing.
    EXPECT_EQ(controls->volumes, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(controls->calls.size(), 2u);
    slider.set_value(1.0f);  // unchanged: no call
    // Clamped to the lower end, 0, and reported, as the value really changes from 1.
    slider.set_value(-3.0f);
    EXPECT_EQ(controls->volumes.back(), 0.0f);
    slider.interactable = false;
    // On a live slider this tap would give (740 - 440) / 400 = 0.75.
    tap({740, 360});
    EXPECT_EQ(slider.value(), 0.0f);
}

TEST_F(UiFixture, TheEventStreamReachesListenersWhileTheyAreLive) {
    ui().listen(*controls);
    input().push_touch_down(1, {10, 20});
    frame();
    input().push_touch_move(1, {15, 20});
    frame();
    // The release below happens while the listener is disabled, so it must not be recorded or
    // delivered late.
    controls->set_enabled(false);
    input().push_touch_up(1, {15, 20});
    frame();
    ASSERT_EQ(controls->stream.size(), 2u) << "nothing under the pointer is needed";
    EXPECT_EQ(controls->stream[0].type, UiEventType::PointerDown);
    EXPECT_EQ(controls->stream[1].type, UiEventType::Drag);
    EXPECT_EQ(controls->stream[1].delta, Vec2(5, 0));
    controls->set_enabled(true);
    // The move and the press fall in one frame and give a single event: the press, carrying the
    // new position. The listener was not registered again after being enabled.
    input().push_mouse_position({50, 60});
    input().push_mouse_button(0, true);
    frame();
    ASSERT_EQ(controls->stream.size(), 3u);
    EXPECT_EQ(controls->stream[2].pointer_id, kMousePointer);
    EXPECT_EQ(controls->stream[2].position, Vec2(50, 60));
}

TEST_F(UiFixture, LayoutScalesWithTheScreenAndFollowsTheTransform) {
    ui().set_screen_size({2560, 1440});  // twice the reference size
    // Anchored by its top-right corner to the screen's top-right corner.
    RectTransform& pause =
        *make_image(*canvas, "Pause", at({1, 1}, {-100, -50}, {120, 60})).rect_transform();
    auto corners = pause.screen_corners();
    // At scale 2 the offset of -100, -50 becomes -200, -100 pixels and the 120 x 60 size becomes
    // 240 x 120.
    EXPECT_EQ(corners[2], Vec2(2560 - 200, 1440 - 100));              // top-right
    EXPECT_EQ(corners[0], Vec2(2560 - 200 - 240, 1440 - 100 - 120));  // bottom-left

    // Moving the object moves the element (its local position is relative to the canvas
    // centre); the anchored position follows and holds when the screen changes.
    pause.game_object().transform().set_local_position(Vec3(-200, 100, 0));
    // The anchor is the top-right corner, 640 and 360 units from the centre, so a point at -200,
    // 100 from the centre is at -840, -260 from the anchor.
    EXPECT_EQ(pause.anchored_position(), Vec2(-200 - 640, 100 - 360));
    ui().set_screen_size({1280, 720});
    EXPECT_EQ(pause.screen_rect().max(), Vec2(640 - 200, 360 + 100));
    ui().set_screen_size({640, 360});
    EXPECT_EQ(pause.screen_rect().max(), Vec2(320 - 100, 180 + 50));

    // A quarter turn: a wide element becomes tall for hits.
    ui().set_screen_size({1280, 720});
    pause.place({0.5f, 0.5f}, {0, 0}, {400, 20});
    pause.set_rotation_degrees(90);
    // Turned, the element covers x 630 to 650 and y 160 to 560. The second point, 800, 360, would
    // be inside it without the turn.
    EXPECT_TRUE(pause.contains_screen_point({640, 550}));
    EXPECT_FALSE(pause.contains_screen_point({800, 360}));
    EXPECT_NEAR(pause.rotation_degrees(), 90.0f, 1e-4f);
}

}  // namespace
}  // namespace kb::test
