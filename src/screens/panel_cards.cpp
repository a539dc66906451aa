/*
 * Shared pieces for screens made of a titled card over a dimmed backdrop: the card, a row of
 * buttons along its foot, and a scrolling list for touch layouts. For the list, a caller takes
 * sizes from thumb_metrics, makes the list with room left for the foot, adds rows one by one and
 * then lays the list out. The focus scope is on the backdrop, the card's parent, so helpers given
 * only the card reach it from there.
 */
#include "screens/panel_cards.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "engine/ui/ui_system.h"
#include "screens/driving_look.h"

namespace kb {

// Returns the card and not the backdrop, so a caller that shows or hides the whole must go through
// the card's parent.
GameObject& make_card(GameObject& canvas, const std::string& name, const std::string& title,
                      Vec2 size) {
    GameObject& panel = make_panel(canvas, name, fill_parent(), Vec4(0.02f, 0.03f, 0.05f, 0.55f));
    panel.add_component<FocusScope>();  // keys and pads drive the card while it is open
    GameObject& card = make_panel(panel, "Card", at({0.5f, 0.5f}, {0, 0}, size));
    make_label(card, "Title", at({0.5f, 1.0f}, {0, -70}, {size.x - 40.0f, 80}), title, 54).bold =
        true;
    return card;
}

// Each pair is an operation on `target` and the caption to show; the operation also names the
// button object.
void make_button_row(GameObject& card, Component& target,
                     const std::vector<std::pair<std::string, std::string>>& buttons, float width,
                     Vec4 color) {
    const float gap = 20.0f;
    // Centres the row: three buttons 200 wide make 3 * 220 - 20 = 640, so the first centre is at
    // -320 + 100 = -220 and the others at 0 and 220.
    const float total = static_cast<float>(buttons.size()) * (width + gap) - gap;
    float x = -total / 2.0f + width / 2.0f;
    // Unless the card names another, its first focus is the row's first button (Resume,
    // Next, Retry): what the player most likely wants.
    FocusScope* scope =
        card.parent() != nullptr ? card.parent()->get_component<FocusScope>() : nullptr;
    // False when there is no scope, which also guards the use of the pointer inside the loop.
    const bool set_first = scope != nullptr && scope->first.empty();
    for (const auto& [op, label] : buttons) {
        Button& button =
            make_button(card, op, at({0.5f, 0.0f}, {x, 80}, {width, 84}), label, target, op);
        button.get_component<Image>()->color = color;
        if (GameObject* caption = button.game_object().find_child(op + "Label")) {
            caption->get_component<Text>()->font_size = 30;
        }
        // Tested again on each pass, so only the first button is taken.
        if (set_first && scope->first.empty()) {
            scope->first = {button.game_object().ref()};
        }
        x += width + gap;
    }
}

// Outside the thumb layout both sizes are zero. Otherwise the gap is a sixth of a thumb: 60 units
// give 10.
ThumbMetrics thumb_metrics(const GameObject& card) {
    const UiSystem* ui = card.engine().system<UiSystem>();
    const float thumb = ui != nullptr && ui->thumb_layout() ? ui->min_control_units() : 0.0f;
    return ThumbMetrics{thumb, thumb / 6.0f};
}

namespace {

constexpr float kCardInset = 8.0f;  // the card's margin to the screen's edges
constexpr float kListSide = 16.0f;  // the list's margin to the card's sides and its column

// Stretches `rt` over its parent less the given margins.
void stretch_within(RectTransform& rt, float left, float right, float top, float bottom) {
    rt.stretch();
    // The size shrinks by both margins and the centre moves by half their difference: 16 left and
    // 100 right give -116 in width and a shift of -42.
    rt.size_delta = Vec2(-(left + right), -(top + bottom));
    rt.set_anchored_position({0.5f * (left - right), 0.5f * (bottom - top)});
}

}  // namespace

// `top` and `bottom` are the margins kept free for the title and the foot. The list starts empty;
// rows come from add_thumb_row.
ScrollArea& make_thumb_row_list(GameObject& card, const std::string& name, float top, float bottom,
                                const ThumbMetrics& metrics) {
    // The whole screen is the card's: its rows need every bit of the height there is.
    if (auto* rt = card.get_component<RectTransform>()) {
        rt->stretch(kCardInset);
    }
    if (GameObject* title = card.find_child("Title")) {
        // The title made by make_card is moved up and made smaller to leave more height for the
        // rows.
        title->get_component<RectTransform>()->place({0.5f, 1.0f}, {0, -36}, {600, 56});
        title->get_component<Text>()->font_size = 44;
    }
    const float t = metrics.thumb;
    // The strip on the right for the page buttons and track: one thumb with a margin on either
    // side, 92 units for a thumb of 60.
    const float column = kListSide + t + kListSide;
    GameObject& area_object = make_element(card, name, fill_parent());
    stretch_within(*area_object.get_component<RectTransform>(), kListSide, column, top, bottom);
    // Clear, but it catches a finger between the rows and on their captions: a drag there
    // scrolls the list.
    area_object.add_component<Image>().color = Vec4(0.0f);
    ScrollArea& area = area_object.add_component<ScrollArea>();
    area.gap = metrics.gap;

    // The middle of that strip, measured back from the card's right edge: -46 for a thumb of 60.
    const float x = -(kListSide + 0.5f * t);
    Button& up = make_hold_button(card, name + "Up", at({1.0f, 1.0f}, {x, -top}, {t, t}), "▲");
    up.on_press(area, "PageUp");
    Button& down =
        make_hold_button(card, name + "Down", at({1.0f, 0.0f}, {x, bottom}, {t, t}), "▼");
    down.on_press(area, "PageDown");
    for (Button* b : {&up, &down}) {
        b->get_component<Image>()->color = kControlColor;
        // With these pivots the up button hangs from the top margin and the down button stands on
        // the bottom one, level with the ends of the list.
        b->get_component<RectTransform>()->pivot.y = b == &up ? 1.0f : 0.0f;
    }
    // The track between the two buttons, and the marker sliding along it.
    GameObject& track = make_panel(card, name + "Track", fill_parent(), Vec4(1, 1, 1, 0.12f));
    stretch_within(*track.get_component<RectTransform>(), 0, 0, top + t + metrics.gap,
                   bottom + t + metrics.gap);
    {
        RectTransform& rt = *track.get_component<RectTransform>();
        // The stretch above has set the height; now the width alone is pinned to the right edge, a
        // quarter of a thumb wide, keeping the height's offset.
        rt.anchor_min.x = rt.anchor_max.x = 1.0f;
        rt.pivot.x = 0.5f;
        rt.size_delta.x = 0.25f * t;
        rt.set_anchored_position({x, rt.anchored_position().y});
    }
    // Track and marker only show the position, so neither takes a touch.
    track.get_component<Image>()->raycast_target = false;
    GameObject& marker =
        make_panel(track, name + "Marker", at({0.5f, 1.0f}, {0, 0}, {0.25f * t, 0.6f * t}),
                   Vec4(1, 1, 1, 0.7f));
    marker.get_component<Image>()->raycast_target = false;
    // The area is handed its marker, track and buttons by reference, while the card's tree holds
    // the objects themselves.
    area.marker = marker.ref();
    area.track = track.ref();
    area.page_up = up.game_object().ref();
    area.page_down = down.game_object().ref();
    return area;
}

// The row is as wide as the list and hangs from its top edge. Each one starts at offset zero, so
// rows overlap until the list's layout() spreads them.
GameObject& add_thumb_row(ScrollArea& list, const std::string& name, float height) {
    GameObject& row = make_element(list.game_object(), name, fill_parent());
    RectTransform& rt = *row.get_component<RectTransform>();
    rt.anchor_min = Vec2(0.0f, 1.0f);
    rt.anchor_max = Vec2(1.0f, 1.0f);
    rt.pivot = Vec2(0.5f, 1.0f);
    rt.size_delta = Vec2(0.0f, height);
    rt.set_anchored_position({0.0f, 0.0f});
    // The order of calls is the order of the rows.
    list.rows.push_back(row.ref());
    return row;
}

// `target` must offer operations named "Defaults" and "Close". The prefix keeps the object names
// apart, as in "OptionsDone", and `apart` is each button's distance from the middle.
void make_thumb_foot(GameObject& card, Component& target, const std::string& prefix, float apart,
                     float thumb) {
    make_button(card, prefix + "Defaults", at({0.5f, 0.0f}, {-apart, kThumbFootY}, {220, thumb}),
                "Defaults", target, "Defaults");
    make_button(card, prefix + "Done", at({0.5f, 0.0f}, {apart, kThumbFootY}, {220, thumb}), "Done",
                target, "Close");
}

}  // namespace kb
