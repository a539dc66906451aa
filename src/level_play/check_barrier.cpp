/*
 * Registers the barrier's name under "what", the text CheckObstacles reads.
 */
#include "level_play/check_barrier.h"

namespace kb {

KB_REGISTER_COMPONENT(CheckBarrier) {
    c.field("what", &CheckBarrier::what);
}

}  // namespace kb
