#include "engine/ui/scroll_area.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/field_text.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace kb {

KB_REGISTER_COMPONENT(ScrollArea) {
    c.field("offset", [](const ScrollArea& a) { return format_float(a.offset()); })
        .op("PageUp", &ScrollArea::PageUp)
        .op("PageDown", &ScrollArea::PageDown);
}

namespace {

// A row's place is set only from here; a value this close to the last counts as the same.
constexpr float kSamePlace = 1e-3f;

void each_graphic(GameObject& o, const std::function<void(Graphic&)>& visit) {
    for (Graphic* g : o.get_components<Graphic>()) {
        visit(*g);
    }
    for (GameObject* child : o.children()) {
        each_graphic(*child, visit);
    }
}

}  // namespace

float ScrollArea::row_height(int row) const {
    const GameObject* o = rows[static_cast<std::size_t>(row)].get();
    const RectTransform* rt = o != nullptr ? o->get_component<RectTransform>() : nullptr;
    return rt != nullptr ? std::max(rt->rect().size.y, 0.0f) : 0.0f;
}

float ScrollArea::row_top(int row) const {
    float top = 0.0f;
    for (int i = 0; i < row; ++i) {
        top += row_height(i) + gap;
    }
    return top;
}

float ScrollArea::content_height() const {
    const int n = static_cast<int>(rows.size());
    return n == 0 ? 0.0f : row_top(n - 1) + row_height(n - 1);
}

float ScrollArea::view_height() const {
    const RectTransform* rt = game_object().get_component<RectTransform>();
    return rt != nullptr ? std::max(rt->rect().size.y, 0.0f) : 0.0f;
}

float ScrollArea::max_offset() const {
    return std::max(content_height() - view_height(), 0.0f);
}

void ScrollArea::scroll_to(float offset) {
    offset_ = std::isfinite(offset) ? std::clamp(offset, 0.0f, max_offset()) : 0.0f;
    layout();
}

void ScrollArea::page(int direction) {
    // A page is the view less one row's worth, so the row at its edge stays in sight.
    float tallest = 0.0f;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        tallest = std::max(tallest, row_height(i));
    }
    const float step = std::max(view_height() - tallest - gap, tallest + gap);
    scroll_to(offset_ + static_cast<float>(direction) * step);
}

void ScrollArea::PageUp() {
    page(-1);
}

void ScrollArea::PageDown() {
    page(1);
}

int ScrollArea::row_of(const GameObject& object) const {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].get() == o) {
                return static_cast<int>(i);
            }
        }
        if (o == &game_object()) {
            return -1;
        }
    }
    return -1;
}

void ScrollArea::reveal(const GameObject& object) {
    const int row = row_of(object);
    if (row < 0) {
        return;
    }
    const int last = static_cast<int>(rows.size()) - 1;
    const float view = view_height();
    float top = row_top(row);
    float bottom = top + row_height(row);
    // With the rows on either side where they fit, so that the next move up or down lands
    // on a row in view.
    if (row > 0 && bottom - row_top(row - 1) <= view) {
        top = row_top(row - 1);
    }
    if (row < last && row_top(row + 1) + row_height(row + 1) - top <= view) {
        bottom = row_top(row + 1) + row_height(row + 1);
    }
    float offset = offset_;
    if (bottom > offset + view) {
        offset = bottom - view;
    }
    if (top < offset) {
        offset = top;
    }
    scroll_to(offset);
}

bool ScrollArea::row_shown(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < hidden_.size() &&
           !hidden_[static_cast<std::size_t>(row)];
}

void ScrollArea::set_row_shown(std::size_t row, bool shown) {
    GameObject* o = rows[row].get();
    if (o == nullptr || hidden_[row] == !shown) {
        return;
    }
    hidden_[row] = !shown;
    if (!shown) {
        // Only what is on now is turned off, and only that is turned on again.
        turned_off_[row].clear();
        each_graphic(*o, [this, row](Graphic& g) {
            if (g.enabled()) {
                g.set_enabled(false);
                turned_off_[row].push_back(ref_to(g));
            }
        });
        return;
    }
    for (const Ref<Graphic>& g : turned_off_[row]) {
        if (g) {
            g->set_enabled(true);
        }
    }
    turned_off_[row].clear();
}

void ScrollArea::layout() {
    place_rows();
    const bool scrolls = can_scroll();
    for (GameObject* o : {track.get(), page_up.get(), page_down.get()}) {
        if (o != nullptr && o->active_self() != scrolls) {
            o->set_active(scrolls);
        }
    }
    // A paging button that has no further to go shows it.
    const std::pair<GameObject*, bool> pages[] = {{page_up.get(), offset_ > 0.0f},
                                                  {page_down.get(), offset_ < max_offset()}};
    for (const auto& [o, more] : pages) {
        if (Button* b = o != nullptr ? o->get_component<Button>() : nullptr) {
            if (b->interactable() != more) {
                b->set_interactable(more);
            }
        }
    }
}

void ScrollArea::place_rows() {
    hidden_.resize(rows.size(), false);
    turned_off_.resize(rows.size());
    offset_ = std::clamp(offset_, 0.0f, max_offset());
    const float view = view_height();
    float top = 0.0f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GameObject* o = rows[i].get();
        RectTransform* rt = o != nullptr ? o->get_component<RectTransform>() : nullptr;
        if (rt == nullptr) {
            continue;
        }
        const float height = row_height(static_cast<int>(i));
        // Pinned by its top edge to the area's top edge, where it keeps its own across.
        rt->anchor_min.y = rt->anchor_max.y = rt->pivot.y = 1.0f;
        const Vec2 at = rt->anchored_position();
        const float y = offset_ - top;
        if (std::fabs(at.y - y) > kSamePlace) {
            rt->set_anchored_position({at.x, y});
        }
        const float shown_top = top - offset_;
        const bool inside = shown_top >= -kSamePlace && shown_top + height <= view + kSamePlace;
        set_row_shown(i, inside);
        top += height + gap;
    }
    if (GameObject* m = marker.get()) {
        if (RectTransform* rt = m->get_component<RectTransform>()) {
            const float most = max_offset();
            const float down = 1.0f - (most > 0.0f ? offset_ / most : 0.0f);
            if (std::fabs(rt->anchor_min.y - down) > kSamePlace) {
                const Vec2 at = rt->anchored_position();
                rt->anchor_min.y = rt->anchor_max.y = rt->pivot.y = down;
                rt->set_anchored_position({at.x, 0.0f});
            }
        }
    }
}

void ScrollArea::on_enable() {
    // A screen opens at the top of its list, its rows in place before it is first drawn.
    offset_ = 0.0f;
    place_rows();
}

void ScrollArea::late_update() {
    layout();  // the screen's size may have changed (a phone turned)
}

float ScrollArea::screen_scale() const {
    const RectTransform* rt = game_object().get_component<RectTransform>();
    if (rt == nullptr) {
        return 1.0f;
    }
    const float units = rt->rect().size.y;
    const float pixels = rt->screen_rect().size.y;
    return units > 0.0f && pixels > 0.0f ? pixels / units : 1.0f;
}

void ScrollArea::on_pointer_down(const PointerEvent& /*event*/) {
    drag_start_offset_ = offset_;
}

void ScrollArea::on_drag(const PointerEvent& event) {
    // The list follows the finger: drawn upwards, it shows the rows further down.
    const float moved = (event.position.y - event.press_position.y) / screen_scale();
    scroll_to(drag_start_offset_ + moved);
}

}  // namespace kb
