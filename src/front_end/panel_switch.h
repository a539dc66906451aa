#pragma once
// Opening and closing the menu's panels and buttons by their scene references. A panel is
// open when its own object is active, whatever its parents are.
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace kb {

inline void set_open(const Ref<GameObject>& object, bool open) {
    if (object) {
        object->set_active(open);
    }
}

inline bool is_open(const Ref<GameObject>& object) {
    return object && object->active_self();
}

}  // namespace kb
