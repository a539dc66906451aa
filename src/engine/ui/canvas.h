#pragma once
// Marks the top object of a user-interface tree and orders whole trees: a canvas with a
// higher sort order draws over (and catches pointers before) one with a lower order. Trees
// without a canvas count as order 0; equal orders keep the order the objects were made in.
#include "engine/core/component.h"

namespace kb {

class Canvas : public Component {
    KB_COMPONENT(Canvas)
  public:
    Canvas() = default;
    explicit Canvas(int order) : sort_order(order) {}
    int sort_order = 0;
};

}  // namespace kb
