#pragma once
// Marks the top object of a user-interface tree and orders whole trees: a canvas with a
// higher sort order draws over (and catches pointers before) one with a lower order. Trees
// without a canvas count as order 0; equal orders keep the order the objects were made in.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class Canvas : public Component {
    KB_COMPONENT(Canvas)
  public:
    Canvas() = default;
    explicit Canvas(int order) : sort_order(order) {}
    int sort_order = 0;
    // The reference area (1280 x 720 units at most) the canvas's layout needs to be seen
    // whole. The player's interface scale enlarges a canvas's text and controls only as far
    // as that area still fits the screen: the whole reference layout (the default) does not
    // grow on a 16:9 screen, a few controls along the screen's edges grow fully.
    Vec2 layout_size{1280.0f, 720.0f};
};

// The canvas at the top of the object's interface tree, or null.
const Canvas* root_canvas(const GameObject& object);

}  // namespace kb
