/*
 * Lays icon images over buttons.
 */
#include "screens/driving_look.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builders.h"

namespace kb {

// The offset runs from the button's centre; a button named "Left" gets a child "LeftIcon".
void add_icon(Button& button, const std::string& sprite, Vec2 offset, Vec2 size) {
    make_image(button.game_object(), button.game_object().name() + "Icon",
               at({0.5f, 0.5f}, offset, size), Vec4(1.0f), sprite)
        .raycast_target = false;
}

}  // namespace kb
