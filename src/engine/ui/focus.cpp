#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace kb {

KB_REGISTER_COMPONENT(FocusScope) {}

namespace {

// Focus presses use a pointer id of their own, so a held mouse press is never confused with it.
constexpr int kFocusPointer = -2;

Vec2 centre_of(const GameObject& o) {
    const RectTransform* rt = o.get_component<RectTransform>();
    if (rt == nullptr) {
        return Vec2(0.0f);
    }
    const UiRect r = rt->screen_rect();
    return r.min + 0.5f * r.size;
}

Vec2 size_of(const GameObject& o) {
    const RectTransform* rt = o.get_component<RectTransform>();
    return rt != nullptr ? rt->screen_rect().size : Vec2(0.0f);
}

float height_of(const GameObject& o) {
    const RectTransform* rt = o.get_component<RectTransform>();
    return rt != nullptr ? rt->screen_rect().size.y : 0.0f;
}

void collect(GameObject& o, std::vector<GameObject*>& out) {
    if (o.is_destroyed() || !o.active_self()) {
        return;
    }
    if (can_take_focus(o)) {
        out.push_back(&o);
    }
    for (GameObject* child : o.children()) {
        collect(*child, out);
    }
}

// Rows from top to bottom (screen y grows upwards), each left to right. An element joins a row
// when its centre is within half its height of the row's first element.
std::vector<GameObject*> reading_order(std::vector<GameObject*> items) {
    std::stable_sort(items.begin(), items.end(), [](const GameObject* a, const GameObject* b) {
        return centre_of(*a).y > centre_of(*b).y;
    });
    std::vector<GameObject*> out;
    std::size_t row_start = 0;
    for (std::size_t i = 0; i <= items.size(); ++i) {
        const bool new_row =
            i == items.size() || std::abs(centre_of(*items[i]).y - centre_of(*items[row_start]).y) >
                                     0.5f * std::max(height_of(*items[i]), 1.0f);
        if (!new_row) {
            continue;
        }
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(row_start),
                         items.begin() + static_cast<std::ptrdiff_t>(i),
                         [](const GameObject* a, const GameObject* b) {
                             return centre_of(*a).x < centre_of(*b).x;
                         });
        out.insert(out.end(), items.begin() + static_cast<std::ptrdiff_t>(row_start),
                   items.begin() + static_cast<std::ptrdiff_t>(i));
        row_start = i;
    }
    return out;
}

bool contains(const std::vector<GameObject*>& v, const GameObject* o) {
    return std::find(v.begin(), v.end(), o) != v.end();
}

// The direction the player asks for this frame: `pressed` from keys and d-pad buttons that
// went down now, `held` from those still held, `stick` from the left stick.
struct Asked {
    FocusNavigator::Move pressed = FocusNavigator::Move::None;
    FocusNavigator::Move held = FocusNavigator::Move::None;
    FocusNavigator::Move stick = FocusNavigator::Move::None;
};

Asked read_direction(const Input& input) {
    using Move = FocusNavigator::Move;
    struct Source {
        Move move;
        const char* key;
        const char* pad;
    };
    static constexpr Source kSources[] = {{Move::Up, "up", "dpup"},
                                          {Move::Down, "down", "dpdown"},
                                          {Move::Left, "left", "dpleft"},
                                          {Move::Right, "right", "dpright"}};
    Asked asked;
    for (const Source& s : kSources) {
        if (input.key_down(s.key) || input.pad_button_down(s.pad)) {
            asked.pressed = s.move;
        }
        if (input.key(s.key) || input.pad_button(s.pad)) {
            asked.held = s.move;
        }
    }
    // The axis pushed furthest past the dead zone (y reads down).
    const float x = input.pad_axis("leftx");
    const float y = input.pad_axis("lefty");
    if (std::max(std::abs(x), std::abs(y)) > FocusNavigator::kStickDeadZone) {
        if (std::abs(x) >= std::abs(y)) {
            asked.stick = x > 0.0f ? Move::Right : Move::Left;
        } else {
            asked.stick = y > 0.0f ? Move::Down : Move::Up;
        }
    }
    return asked;
}

}  // namespace

bool can_take_focus(const GameObject& o) {
    if (o.is_destroyed() || !o.active_in_hierarchy()) {
        return false;
    }
    if (const Button* b = o.get_component<Button>()) {
        // Hold-down buttons (pedals) act on press and release, not on a click.
        return b->is_active_and_enabled() && b->interactable() &&
               (!b->click_bindings().empty() || b->has_click_listeners());
    }
    if (const Slider* s = o.get_component<Slider>()) {
        return s->is_active_and_enabled() && s->interactable;
    }
    return false;
}

std::vector<GameObject*> FocusNavigator::elements(const FocusScope& scope) {
    std::vector<GameObject*> found;
    collect(scope.game_object(), found);
    if (scope.order.empty()) {
        return reading_order(found);
    }
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& r : scope.order) {
        GameObject* o = r.get();
        if (o != nullptr && contains(found, o) && !contains(out, o)) {
            out.push_back(o);
        }
    }
    // What the explicit order leaves out still comes, in reading order.
    for (GameObject* o : reading_order(found)) {
        if (!contains(out, o)) {
            out.push_back(o);
        }
    }
    return out;
}

GameObject* FocusNavigator::nearest(const std::vector<GameObject*>& elements,
                                    const GameObject& from, Move move) {
    Vec2 dir{0.0f};
    switch (move) {
        case Move::Up:
            dir = {0.0f, 1.0f};
            break;
        case Move::Down:
            dir = {0.0f, -1.0f};
            break;
        case Move::Left:
            dir = {-1.0f, 0.0f};
            break;
        case Move::Right:
            dir = {1.0f, 0.0f};
            break;
        default:
            return nullptr;
    }
    const Vec2 c = centre_of(from);
    const bool horizontal = dir.y == 0.0f;
    const auto half_across = [horizontal](const GameObject& o) {
        const Vec2 size = size_of(o);
        return 0.5f * (horizontal ? size.y : size.x);
    };
    const Vec2 from_size = size_of(from);
    // Only what lies beyond the element's own edge that way counts as ahead: left of a wide
    // button at the top corner is not the narrower one below it.
    const float edge = std::max(0.5f * (horizontal ? from_size.x : from_size.y), 1.0f);
    // Elements in line (their extents across the move overlap) come first, the nearest of
    // them; otherwise the nearest ahead, with sideways distance counting double.
    GameObject* best = nullptr;
    bool best_in_line = false;
    float best_score = std::numeric_limits<float>::max();
    for (GameObject* o : elements) {
        if (o == &from) {
            continue;
        }
        const Vec2 d = centre_of(*o) - c;
        const float along = d.x * dir.x + d.y * dir.y;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        const bool in_line = across < half_across(from) + half_across(*o);
        if (along <= (in_line ? 1.0f : edge)) {
            continue;
        }
        const float score = in_line ? along : along + 2.0f * across;
        if ((in_line && !best_in_line) || (in_line == best_in_line && score < best_score)) {
            best_score = score;
            best = o;
            best_in_line = in_line;
        }
    }
    return best;
}

void FocusNavigator::set_focus(GameObject* o) {
    focused_ = o != nullptr ? o->ref() : Ref<GameObject>();
    if (FocusScope* s = scope_.get(); s != nullptr && o != nullptr) {
        s->remembered = focused_;
    }
}

void FocusNavigator::ensure_focus(FocusScope& scope, const std::vector<GameObject*>& elements) {
    if (scope_.get() != &scope) {
        scope_ = ref_to(scope);
        focused_ = scope.remembered;
    }
    if (contains(elements, focused_.get())) {
        return;
    }
    GameObject* pick = nullptr;
    for (const Ref<GameObject>& r : scope.first) {
        if (contains(elements, r.get())) {
            pick = r.get();
            break;
        }
    }
    if (pick == nullptr && scope.choose_first) {
        GameObject* chosen = scope.choose_first();
        pick = contains(elements, chosen) ? chosen : nullptr;
    }
    if (pick == nullptr && !elements.empty()) {
        pick = elements.front();
    }
    set_focus(pick);
}

void FocusNavigator::apply(const std::vector<GameObject*>& elements, Move move) {
    GameObject* current = focused_.get();
    if (current == nullptr || elements.empty()) {
        return;
    }
    if (Slider* slider = current->get_component<Slider>();
        slider != nullptr && (move == Move::Left || move == Move::Right)) {
        const float step = slider->whole_numbers ? 1.0f : (slider->max() - slider->min()) / 10.0f;
        slider->set_value(slider->value() + (move == Move::Right ? step : -step));
        return;
    }
    if (move == Move::Next || move == Move::Previous) {
        const auto at = std::find(elements.begin(), elements.end(), current);
        const auto n = static_cast<std::ptrdiff_t>(elements.size());
        std::ptrdiff_t i = at - elements.begin();
        i = (i + (move == Move::Next ? 1 : n - 1)) % n;
        set_focus(elements[static_cast<std::size_t>(i)]);
        return;
    }
    if (GameObject* next = nearest(elements, *current, move)) {
        set_focus(next);
    }
}

void FocusNavigator::frame(FocusScope* scope, const Input& input, double now) {
    if (scope == nullptr) {
        scope_ = nullptr;
        focused_ = nullptr;
        held_ = Move::None;
        return;
    }
    const bool fresh = scope_.get() != scope;
    if (fresh) {
        held_ = Move::None;
    }
    const std::vector<GameObject*> items = elements(*scope);
    ensure_focus(*scope, items);
    const Asked asked = read_direction(input);
    if (fresh || (scope->paused && scope->paused())) {
        // A stick already pushed (steering as the panel opened, or choosing a binding)
        // counts only once let go.
        last_stick_ = asked.stick;
    }
    if (scope->paused && scope->paused()) {
        held_ = Move::None;
        return;
    }
    Move move = Move::None;
    if (asked.pressed != Move::None) {
        move = held_ = asked.pressed;
        next_repeat_ = now + kRepeatDelay;
    } else if (asked.stick != Move::None && asked.stick != last_stick_) {
        move = held_ = asked.stick;
        next_repeat_ = now + kRepeatDelay;
    } else if (held_ != Move::None && (asked.held == held_ || asked.stick == held_)) {
        if (now >= next_repeat_) {
            move = held_;
            next_repeat_ = now + kRepeatInterval;
        }
    } else {
        // Only a press or a new push starts a move: a driving key still held when a panel
        // opens does not move its focus.
        held_ = Move::None;
    }
    last_stick_ = asked.stick;
    if (input.key_down("tab")) {
        move = input.key("left shift") || input.key("right shift") ? Move::Previous : Move::Next;
    }
    const bool activate = input.key_down("return") || input.key_down("space") ||
                          input.key_down("keypad enter") || input.pad_button_down("a");
    if (move != Move::None || activate) {
        ring_visible_ = true;
    }
    if (move != Move::None) {
        apply(items, move);
    }
    if (activate) {
        if (GameObject* o = focused_.get()) {
            if (Button* button = o->get_component<Button>();
                button != nullptr && button->press(kFocusPointer)) {
                button->release(true);
            }
        }
    }
}

}  // namespace kb
