#pragma once
// A small number for each C++ type that asks for one, handed out in the order of asking, so
// that per-type caches can be plain arrays instead of maps keyed by type.
#include <cstddef>

namespace kb {

std::size_t next_type_slot();

template <class T>
std::size_t type_slot() {
    static const std::size_t slot = next_type_slot();
    return slot;
}

}  // namespace kb
