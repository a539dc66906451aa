#pragma once
// Pointer events of the user interface. A pointer is the mouse (id kMousePointer) or one
// finger (its touch id). Positions are screen pixels, origin bottom-left, y up.
#include "engine/core/math_types.h"

namespace kb {

class GameObject;

inline constexpr int kMousePointer = -1;

enum class UiEventType { PointerDown, Drag, PointerUp };

// One event of the immediate-mode stream, delivered to every component that listens
// (UiSystem::listen) through Component::on_ui_event, whatever lies under the pointer.
struct UiEvent {
    UiEventType type = UiEventType::PointerDown;
    int pointer_id = kMousePointer;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};  // movement since the pointer's last event
};

// A pointer event routed to the element under the pointer (down) or to the element the
// pointer went down on (drag and up).
struct PointerEvent {
    int pointer_id = kMousePointer;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    Vec2 press_position{0.0f};
    // Pointer up only: the pointer was released over the element it went down on.
    bool released_over_target = false;
};

}  // namespace kb
