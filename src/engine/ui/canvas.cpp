#include "engine/ui/canvas.h"

namespace kb {

KB_REGISTER_COMPONENT(Canvas) {
    c.field("sortOrder", &Canvas::sort_order);
}

}  // namespace kb
