/*
 * Runs the stored build function once, marking it done before the call, so switching on again adds
 * nothing.
 */
#include "world/level_content.h"

namespace kb {

void LevelContent::on_enable() {
    if (built_ || !build) {
        return;
    }
    built_ = true;
    build(game_object());
}

KB_REGISTER_COMPONENT(LevelContent) {
    c.field("built", [](const LevelContent& content) { return field_to_text(content.built()); });
}

}  // namespace kb
