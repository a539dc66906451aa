// The options and controls screens where fingers play, on a phone held sideways (844 x 390
// CSS pixels at a pixel ratio of 2: 1688 x 780 drawing pixels, a thumb of 48 CSS pixels 96 of
// them): every control in view is at least a thumb wide and tall, a thumb's gap (8 CSS
// pixels) from every other, wholly on screen; the rows that do not fit are reached by the
// paging buttons, by a drag, and by keys and pads, whose order is the desktop screen's.
#include <algorithm>
#include <map>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "menu_fixture.h"
#include "screens/bindings_screen.h"
#include "screens/options_screen.h"

namespace kb::test {
namespace {

const Vec2 kPhone{1688.0f, 780.0f};
constexpr float kThumb = 96.0f;
constexpr float kGap = 16.0f;
constexpr float kSlack = 0.05f;  // pixels of rounding

struct Screen {
    const char* canvas;
    const char* list;
    const char* done;
};
const Screen kScreens[] = {{"OptionsCanvas", "OptionsRows", "OptionsDone"},
                           {"BindingsCanvas", "BindingsRows", "BindingsDone"}};

UiRect rect_of(const GameObject& o) {
    return o.get_component<RectTransform>()->screen_rect();
}

// Buttons and sliders under `o` that a finger can reach now (drawn), and every control
// whatever it shows (`all`), in the order they were made.
void controls_under(GameObject& o, bool all, std::vector<GameObject*>& out) {
    if (!o.active_in_hierarchy()) {
        return;
    }
    if (o.get_component<Button>() != nullptr || o.get_component<Slider>() != nullptr) {
        const Graphic* g = o.get_component<Graphic>();
        if (all || (g != nullptr && g->visible())) {
            out.push_back(&o);
        }
    }
    for (GameObject* child : o.children()) {
        controls_under(*child, all, out);
    }
}

// The space between two rectangles, or a negative number when they overlap.
float space_between(const UiRect& a, const UiRect& b) {
    const float dx = std::max(b.min.x - a.max().x, a.min.x - b.max().x);
    const float dy = std::max(b.min.y - a.max().y, a.min.y - b.max().y);
    return std::max(dx, dy);
}

// Rows from top to bottom, each left to right, by where the controls lie along the list
// (which goes on above and below the screen): a control joins a row when its centre is
// within half its height of the row's first, as the keys' reading order has it.
std::vector<std::string> reading_order(std::vector<GameObject*> controls) {
    std::stable_sort(controls.begin(), controls.end(), [](GameObject* a, GameObject* b) {
        return rect_of(*a).center().y > rect_of(*b).center().y;
    });
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= controls.size(); ++i) {
        if (i < controls.size() &&
            std::abs(rect_of(*controls[i]).center().y - rect_of(*controls[start]).center().y) <=
                0.5f * rect_of(*controls[i]).size.y) {
            continue;
        }
        std::stable_sort(controls.begin() + static_cast<std::ptrdiff_t>(start),
                         controls.begin() + static_cast<std::ptrdiff_t>(i),
                         [](GameObject* a, GameObject* b) {
                             return rect_of(*a).center().x < rect_of(*b).center().x;
                         });
        for (std::size_t j = start; j < i; ++j) {
            names.push_back(controls[j]->name());
        }
        start = i;
    }
    return names;
}

// The controls of a screen's rows: not the foot's Defaults and Done, which sit beside the
// last row on a desktop and below the list's view on a phone, nor the paging buttons.
std::vector<GameObject*> row_controls(std::vector<GameObject*> all) {
    std::erase_if(all, [](const GameObject* o) {
        const std::string& n = o->name();
        return n.ends_with("Defaults") || n.ends_with("Done") || n.ends_with("RowsUp") ||
               n.ends_with("RowsDown");
    });
    return all;
}

class ThumbScreensTest : public MenuFixture {
  protected:
    // The menu built for a phone (fingers: true) or a desktop window.
    void open_menu_on(bool fingers) {
        UiSystem& ui = *engine.system<UiSystem>();
        ui.set_screen_size(fingers ? kPhone : UiSystem::kReferenceSize);
        ui.set_min_control_pixels(fingers ? kThumb : 0.0f);
        open_menu();
    }
    void open_screen(const Screen& s) {
        GameObject& canvas = *engine.find_any(s.canvas);
        if (auto* options = canvas.get_component<OptionsScreen>()) {
            options->Open();
        } else {
            canvas.get_component<BindingsScreen>()->Open();
        }
        frames(1);
    }
    ScrollArea& list(const Screen& s) {
        return *engine.find_any(s.list)->get_component<ScrollArea>();
    }
    std::vector<GameObject*> controls(const Screen& s, bool all = false) {
        std::vector<GameObject*> out;
        controls_under(*engine.find_any(s.canvas), all, out);
        return out;
    }
    std::vector<std::string> focus_order(const Screen& s) {
        std::vector<std::string> names;
        const FocusScope* scope = engine.system<UiSystem>()->focus_scope();
        EXPECT_NE(scope, nullptr);
        if (scope != nullptr) {
            for (GameObject* o : FocusNavigator::elements(*scope)) {
                names.push_back(o->name());
            }
        }
        (void)s;
        return names;
    }
    void key(const std::string& name) {
        engine.system<Input>()->push_key(name, true);
        frames(1);
        engine.system<Input>()->push_key(name, false);
        frames(1);
    }
    // The controls in view meet a thumb's size and spacing, all on screen.
    void expect_thumb_sized(const Screen& s, const Vec2& screen) {
        const std::vector<GameObject*> shown = controls(s);
        ASSERT_GE(shown.size(), 4u);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const UiRect r = rect_of(*shown[i]);
            SCOPED_TRACE(shown[i]->name());
            EXPECT_GE(r.size.x, kThumb - kSlack);
            EXPECT_GE(r.size.y, kThumb - kSlack);
            EXPECT_GE(r.min.x, -kSlack);
            EXPECT_GE(r.min.y, -kSlack);
            EXPECT_LE(r.max().x, screen.x + kSlack);
            EXPECT_LE(r.max().y, screen.y + kSlack);
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_GE(space_between(r, rect_of(*shown[j])), kGap - kSlack)
                    << "too close to " << shown[j]->name();
            }
        }
        // The way back is always there.
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), engine.find_any(s.done)) != shown.end());
    }
};

TEST_F(ThumbScreensTest, EveryControlInViewIsThumbSizedApartAndOnScreenOnEveryPage) {
    open_menu_on(true);
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.canvas);
        open_screen(s);
        ScrollArea& rows = list(s);
        ASSERT_TRUE(rows.can_scroll()) << "the rows of a phone's screen do not all fit";
        EXPECT_EQ(rows.offset(), 0.0f);
        // Page by page down to the end: every control is in view on some page.
        std::map<std::string, int> seen;
        for (int page = 0; page < 10; ++page) {
            SCOPED_TRACE(page);
            expect_thumb_sized(s, kPhone);
            for (GameObject* o : controls(s)) {
                ++seen[o->name()];
            }
            // A control out of view cannot be pressed where it would be.
            for (GameObject* o : controls(s, true)) {
                if (!o->get_component<Graphic>()->visible()) {
                    EXPECT_NE(engine.system<UiSystem>()->pointer_target_at(rect_of(*o).center()),
                              o);
                }
            }
            if (rows.offset() >= rows.max_offset()) {
                break;
            }
            const float before = rows.offset();
            button(std::string(s.list) + "Down").press();
            button(std::string(s.list) + "Down").release(true);
            frames(1);
            EXPECT_GT(rows.offset(), before);
        }
        EXPECT_EQ(rows.offset(), rows.max_offset());
        for (GameObject* o : controls(s, true)) {
            EXPECT_GT(seen[o->name()], 0) << o->name() << " never came into view";
        }
        button(std::string(s.list) + "Up").press();
        button(std::string(s.list) + "Up").release(true);
        frames(1);
        EXPECT_LT(rows.offset(), rows.max_offset());
        button(s.done).press();
        button(s.done).release(true);
        frames(2);
    }
}

TEST_F(ThumbScreensTest, RowsAndFocusKeepTheDesktopsOrder) {
    std::map<std::string, std::vector<std::string>> rows_on_desk;
    std::map<std::string, std::vector<std::string>> focus_on_desk;
    open_menu_on(false);
    for (const Screen& s : kScreens) {
        open_screen(s);
        EXPECT_EQ(engine.find_any(s.list), nullptr) << "a desktop screen has room for all";
        rows_on_desk[s.canvas] = reading_order(row_controls(controls(s)));
        focus_on_desk[s.canvas] = focus_order(s);
        key("escape");
        frames(1);
    }
    // The same menu again, for fingers.
    open_menu_on(true);
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.canvas);
        open_screen(s);
        EXPECT_EQ(reading_order(row_controls(controls(s, true))), rows_on_desk[s.canvas]);
        EXPECT_EQ(focus_order(s), focus_on_desk[s.canvas]);
        // Tab through the whole order: each focus comes into view as it lands, and a row
        // keeps its neighbours in view.
        const std::vector<std::string> order = focus_order(s);
        UiSystem& ui = *engine.system<UiSystem>();
        ScrollArea& area = list(s);
        ASSERT_NE(ui.focused(), nullptr);
        auto at = std::find(order.begin(), order.end(), ui.focused()->name());
        ASSERT_NE(at, order.end());
        for (std::size_t step = 0; step < order.size(); ++step) {
            key("tab");
            ++at;
            if (at == order.end()) {
                at = order.begin();
            }
            ASSERT_NE(ui.focused(), nullptr);
            EXPECT_EQ(ui.focused()->name(), *at);
            const int row = area.row_of(*ui.focused());
            if (row >= 0) {
                EXPECT_TRUE(area.row_shown(row)) << *at;
            }
        }
        // Down from the first row walks every row of the list in turn.
        ui.set_focus(engine.find_any(order.front()));
        area.scroll_to(0.0f);
        frames(1);
        int last_row = area.row_of(*ui.focused());
        for (int moves = 0; moves < 12 && area.row_of(*ui.focused()) >= 0; ++moves) {
            key("down");
            const int row = area.row_of(*ui.focused());
            if (row < 0) {
                break;  // on to the foot
            }
            EXPECT_GT(row, last_row);
            EXPECT_TRUE(area.row_shown(row));
            last_row = row;
        }
        EXPECT_EQ(last_row, static_cast<int>(area.rows.size()) - 1)
            << "the last row with a control in the first column";
        key("escape");
        frames(1);
    }
}

TEST_F(ThumbScreensTest, AThumbDragScrollsTheListAndPressesNothing) {
    open_menu_on(true);
    const Screen& s = kScreens[1];
    open_screen(s);
    ScrollArea& rows = list(s);
    const UiRect caption = rect_of(*engine.find_any("Action_accelerate"));
    Input& in = *engine.system<Input>();
    const Vec2 from = caption.center();
    in.push_touch_down(3, from);
    frames(1);
    for (int i = 1; i <= 5; ++i) {
        in.push_touch_move(3, from + Vec2(0.0f, 60.0f * static_cast<float>(i)));
        frames(1);
    }
    in.push_touch_up(3, from + Vec2(0.0f, 300.0f));
    frames(1);
    const float units = 300.0f / engine.system<UiSystem>()->canvas_scale();
    EXPECT_NEAR(rows.offset(), std::min(units, rows.max_offset()), 0.5f);
    EXPECT_EQ(text("BindingsMessage"),
              "Choose Key or Pad on a row, then press what you want to use.");
    // Drawn back down past the top, the list stops at its first row.
    in.push_touch_down(3, from);
    frames(1);
    in.push_touch_move(3, from - Vec2(0.0f, 2000.0f));
    frames(1);
    in.push_touch_up(3, from - Vec2(0.0f, 2000.0f));
    frames(1);
    EXPECT_EQ(rows.offset(), 0.0f);
}

TEST_F(ThumbScreensTest, TurnedUprightAndBackTheScreenIsLaidOutAsBefore) {
    open_menu_on(true);
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.canvas);
        open_screen(s);
        const std::size_t shown_before = controls(s).size();
        std::map<std::string, UiRect> before;
        for (GameObject* o : controls(s, true)) {
            before[o->name()] = rect_of(*o);
        }
        UiSystem& ui = *engine.system<UiSystem>();
        ui.set_screen_size({kPhone.y, kPhone.x});
        frames(2);
        // Upright (under the page's "turn your phone"), the taller list shows more rows, and
        // the way back stays on screen, a thumb's size.
        EXPECT_GT(controls(s).size(), shown_before);
        const UiRect done = rect_of(*engine.find_any(s.done));
        EXPECT_GE(done.size.y, kThumb - kSlack);
        EXPECT_GE(done.min.y, 0.0f);
        EXPECT_GE(done.min.x, 0.0f);
        EXPECT_LE(done.max().x, kPhone.y);
        ui.set_screen_size(kPhone);
        frames(2);
        expect_thumb_sized(s, kPhone);
        for (GameObject* o : controls(s, true)) {
            const UiRect r = rect_of(*o);
            EXPECT_NEAR(r.min.x, before[o->name()].min.x, 0.01f) << o->name();
            EXPECT_NEAR(r.min.y, before[o->name()].min.y, 0.01f) << o->name();
        }
        key("escape");
        frames(1);
    }
}

}  // namespace
}  // namespace kb::test
