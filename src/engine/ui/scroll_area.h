#pragma once
// A list of rows taller than its place on screen, for screens whose rows no longer fit once
// their controls are a thumb's size. The rows lie one under another, `gap` apart, from the
// area's top edge; the list moves up and down by a drag on the area (on a row's caption or
// between rows), by its paging operations (PageUp, PageDown: a hold-down button's press
// hooks, so that they take no place in the keys' focus order), and by the focus of keys and
// pads: a focus that lands on a row out of view scrolls the list the least that shows that
// row and the rows on either side of it, so the next key move always has a row in view.
//
// A row wholly inside the area is shown. A row that is not is neither drawn nor pressed (its
// graphics are off) but keeps its place along the list, so the keys' moves, Tab and scripts
// still reach it in the same order as on a screen with room for every row.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_handler.h"

namespace kb {

class Graphic;

class ScrollArea : public Component, public PointerHandler {
    KB_COMPONENT(ScrollArea)
  public:
    // The rows, top first: elements that are children of this object. Each keeps its own
    // height and its horizontal place; the area sets where it sits vertically.
    std::vector<Ref<GameObject>> rows;
    // Between two rows, reference units.
    float gap = 0.0f;
    // Optional: a marker that shows how far down the list is scrolled, sliding from the top
    // of its parent, the track (the list at its top), to the bottom (at its end), and the
    // paging buttons; the track and the buttons are shown only while the rows do not all fit.
    Ref<GameObject> marker;
    Ref<GameObject> track;
    Ref<GameObject> page_up;
    Ref<GameObject> page_down;

    // How far the list is scrolled down, in reference units (0: its first row at the top).
    float offset() const { return offset_; }
    // The list's height and the area's, reference units.
    float content_height() const;
    float view_height() const;
    float max_offset() const;
    bool can_scroll() const { return max_offset() > 0.0f; }
    // Scrolls to `offset`, held within 0 and max_offset(), and places the rows.
    void scroll_to(float offset);
    // The view moved by all but one row's worth of the area (at least one row).
    void PageUp();
    void PageDown();
    // Scrolls the least that shows `object`'s row (with the rows beside it, where they fit);
    // nothing when `object` is not in one of the rows.
    void reveal(const GameObject& object);
    // The row `object` is in (itself or an ancestor), -1 when none.
    int row_of(const GameObject& object) const;
    // A row is shown (wholly inside the area).
    bool row_shown(int row) const;

    // Places the rows for the area's present size and scroll.
    void layout();

    void on_enable() override;
    void late_update() override;
    void on_pointer_down(const PointerEvent& event) override;
    void on_drag(const PointerEvent& event) override;

  private:
    // The rows' places and which are shown, for the present size and scroll.
    void place_rows();
    float row_height(int row) const;
    float row_top(int row) const;  // from the list's top, reference units
    void set_row_shown(std::size_t row, bool shown);
    float screen_scale() const;  // screen pixels per reference unit, vertically
    void page(int direction);

    float offset_ = 0.0f;
    float drag_start_offset_ = 0.0f;
    // Per row: whether it is hidden, and the graphics this area turned off to hide it.
    std::vector<bool> hidden_;
    std::vector<std::vector<Ref<Graphic>>> turned_off_;
};

}  // namespace kb
