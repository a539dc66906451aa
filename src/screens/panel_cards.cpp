#include "screens/panel_cards.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"

namespace kb {

GameObject& make_card(GameObject& canvas, const std::string& name, const std::string& title,
                      Vec2 size) {
    GameObject& panel = make_panel(canvas, name, fill_parent(), Vec4(0.02f, 0.03f, 0.05f, 0.55f));
    panel.add_component<FocusScope>();  // keys and pads drive the card while it is open
    GameObject& card = make_panel(panel, "Card", at({0.5f, 0.5f}, {0, 0}, size));
    make_label(card, "Title", at({0.5f, 1.0f}, {0, -70}, {size.x - 40.0f, 80}), title, 54).bold =
        true;
    return card;
}

void make_button_row(GameObject& card, Component& target,
                     const std::vector<std::pair<std::string, std::string>>& buttons, float width,
                     Vec4 color) {
    const float gap = 20.0f;
    const float total = static_cast<float>(buttons.size()) * (width + gap) - gap;
    float x = -total / 2.0f + width / 2.0f;
    // Unless the card names another, its first focus is the row's first button (Resume,
    // Next, Retry): what the player most likely wants.
    FocusScope* scope =
        card.parent() != nullptr ? card.parent()->get_component<FocusScope>() : nullptr;
    const bool set_first = scope != nullptr && scope->first.empty();
    for (const auto& [op, label] : buttons) {
        Button& button =
            make_button(card, op, at({0.5f, 0.0f}, {x, 80}, {width, 84}), label, target, op);
        button.get_component<Image>()->color = color;
        if (GameObject* caption = button.game_object().find_child(op + "Label")) {
            caption->get_component<Text>()->font_size = 30;
        }
        if (set_first && scope->first.empty()) {
            scope->first = {button.game_object().ref()};
        }
        x += width + gap;
    }
}

}  // namespace kb
