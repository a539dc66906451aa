#pragma once
// Implemented by components that take pointer events routed by the user interface: the
// element under a pointer when it goes down receives on_pointer_down; the same element then
// receives every on_drag of that pointer and its on_pointer_up, wherever the pointer is.
// Routing picks the topmost graphic under the pointer and walks up from its object to the
// first object with an enabled pointer handler; every handler on that object is called.
#include "engine/ui/ui_event.h"

namespace kb {

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void on_pointer_down(const PointerEvent& /*event*/) {}
    virtual void on_drag(const PointerEvent& /*event*/) {}
    virtual void on_pointer_up(const PointerEvent& /*event*/) {}
};

}  // namespace kb
