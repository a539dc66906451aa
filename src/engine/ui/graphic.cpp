/*
 * Looks up the element's rectangle on each call and caches nothing.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace kb {

RectTransform* Graphic::rect_transform() const {
    return get_component<RectTransform>();
}

}  // namespace kb
