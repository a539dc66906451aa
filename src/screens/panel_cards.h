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

}  // namespace kb
