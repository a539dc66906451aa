#include "level_play/check_barrier.h"

namespace kb {

KB_REGISTER_COMPONENT(CheckBarrier) {}

}  // namespace kb
