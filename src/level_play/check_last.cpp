/*
 * Hides N1 and then shows N15 at start; an empty reference skips only its own step.
 */
#include "level_play/check_last.h"

#include "engine/core/game_object.h"

namespace kb {

void CheckLast::start() {
    if (N1) {
        N1->set_active(false);
    }
    if (N15) {
        N15->set_active(true);
    }
}

KB_REGISTER_COMPONENT(CheckLast) {
    c.field("N1", &CheckLast::N1).field("N15", &CheckLast::N15);
}

}  // namespace kb
