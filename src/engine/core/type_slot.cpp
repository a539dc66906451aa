/*
 * Counts slots up from 0, atomically, so callers never share one.
 */
#include "engine/core/type_slot.h"

#include <atomic>

namespace kb {

std::size_t next_type_slot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

}  // namespace kb
