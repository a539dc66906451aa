/*
 * Places the referenced object once at start, and does nothing when no object is set.
 */
#include "level_play/player_position.h"

#include "engine/core/game_object.h"

namespace kb {

void PlayerPosition::start() {
    if (!Player) {
        return;
    }
    Player->transform().set_position({x, y, z});
    // This rotation is local while the position above is in world space, so a turned parent
    // changes the final heading but not the spot.
    Player->transform().set_local_euler_angles({a, b, c});
}

KB_REGISTER_COMPONENT(PlayerPosition) {
    c.field("Player", &PlayerPosition::Player)
        .field("x", &PlayerPosition::x)
        .field("y", &PlayerPosition::y)
        .field("z", &PlayerPosition::z)
        .field("a", &PlayerPosition::a)
        .field("b", &PlayerPosition::b)
        .field("c", &PlayerPosition::c);
}

}  // namespace kb
