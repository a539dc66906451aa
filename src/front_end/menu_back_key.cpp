#include "front_end/menu_back_key.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "front_end/main_menu.h"

namespace kb {

void MenuBackKey::update() {
    const Input* input = engine().system<Input>();
    const GameSettings* settings = engine().system<GameSettings>();
    if (settings != nullptr && settings->bindings_screen_open()) {
        return;  // the bindings screen over the settings panel takes the keys
    }
    // The pad's B button is Back on the menu, as Escape is.
    if (input != nullptr && (input->back_pressed() || input->pad_button_down("b")) && menu) {
        menu->Back();
    }
}

KB_REGISTER_COMPONENT(MenuBackKey) {
    c.field("menu", &MenuBackKey::menu);
}

}  // namespace kb
