/*
 * Exposes the sort order as a component field and climbs to an object's topmost ancestor, ignoring
 * canvases on the way.
 */
#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"

namespace kb {

KB_REGISTER_COMPONENT(Canvas) {
    c.field("sortOrder", &Canvas::sort_order);
}

const Canvas* root_canvas(const GameObject& object) {
    const GameObject* top = &object;
    while (top->parent() != nullptr) {
        top = top->parent();
    }
    return top->get_component<Canvas>();
}

}  // namespace kb
