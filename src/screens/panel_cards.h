#pragma once
// Dialog cards shared by the menu and the gameplay scene: a centred card on a dimmed screen,
// with a title, and a row of buttons along its bottom.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/ui/ui_builders.h"

namespace kb {

class Component;
class GameObject;

// The dimmed screen is the card's parent: it is the panel that opens and closes.
GameObject& make_card(GameObject& canvas, const std::string& name, const std::string& title,
                      Vec2 size = {720, 520});
// Buttons bound to `target`'s operations, as (operation, caption) pairs, centred in a row.
// Captions are set at 30 so a word keeps a margin inside its button.
void make_button_row(GameObject& card, Component& target,
                     const std::vector<std::pair<std::string, std::string>>& buttons,
                     float width = 150.0f, Vec4 color = kButtonColor);

class ScrollArea;

// Sizes of a card laid out for thumbs: `thumb` the least a control may be and `gap` the
// space a thumb needs between two (8 CSS pixels to its 48), in reference units.
struct ThumbMetrics {
    float thumb = 0.0f;
    float gap = 0.0f;
};
ThumbMetrics thumb_metrics(const GameObject& card);
// For a screen of many rows where thumbs play: its card spread over the whole screen, a
// smaller title at its top, and a list of rows between `top` and `bottom` (reference units
// from the card's edges) with a column at its right holding the paging buttons ("<name>Up",
// "<name>Down") and a marker of how far down the list is. Rows are added to the returned
// area's `rows`, as children of its object.
ScrollArea& make_thumb_row_list(GameObject& card, const std::string& name, float top, float bottom,
                                const ThumbMetrics& metrics);
// A row of a thumb list: the width of the list, `height` tall; its cells are placed from its
// centre.
GameObject& add_thumb_row(ScrollArea& list, const std::string& name, float height);
// How far above the card's bottom edge a thumb list's foot sits.
constexpr float kThumbFootY = 12.0f;
// The foot of a thumb list's card, always in view below the list: Defaults and Done
// ("<prefix>Defaults", "<prefix>Done", bound to `target`'s Defaults and Close), a thumb tall
// and 220 wide, their centres `apart` either side of the card's middle.
void make_thumb_foot(GameObject& card, Component& target, const std::string& prefix, float apart,
                     float thumb);

}  // namespace kb
