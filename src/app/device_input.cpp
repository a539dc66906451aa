/*
 * Passes one frame's window events on to the input model, in the order they came. The work starts
 * in feed(), which frees the touch ids of fingers lifted in the frame before, then turns each
 * event into pushes on the model, and reports a loss of focus last. The finger map and the set of
 * known pads live from frame to frame, so a finger keeps one id for the whole touch and a pad is
 * announced once before its first input.
 */
#include "app/device_input.h"

#include <type_traits>

#include "engine/input/input.h"

namespace kb {

// Returns the id a finger already has, or gives it one, whatever phase its first event is in. With
// ids 1 and 3 in use, a new finger gets 2.
int DeviceInput::touch_id(std::int64_t finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) {
        return it->second;
    }
    // Touch 0 is the mouse; fingers take the lowest free id from 1 up.
    auto taken = [&](int id) {
        for (const auto& [f, used] : fingers_) {
            if (used == id) {
                return true;
            }
        }
        return false;
    };
    int id = 1;
    while (taken(id)) {
        ++id;
    }
    fingers_[finger] = id;
    return id;
}

void DeviceInput::feed(const FrameEvents& events) {
    // This must run before the events are read: a finger that lands in this frame may take an id
    // freed here.
    for (std::int64_t finger : lifted_) {
        fingers_.erase(finger);
    }
    lifted_.clear();
    for (const InputEvent& event : events.input) {
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, KeyEvent>) {
                    // A held key counts as one press; its repeats are dropped.
                    if (!e.repeat) {
                        input_.push_key(e.key, e.down, e.scancode);
                        // The system's back key is sent twice, as a key and as the back action,
                        // and the action goes out on the press alone.
                        if (e.down && e.key == "ac back") {
                            input_.push_back();
                        }
                    }
                } else if constexpr (std::is_same_v<T, MouseButtonEvent>) {
                    // The position goes first, so the press lands where the click was even with no
                    // motion event before it.
                    input_.push_mouse_position(e.position);
                    // The window numbers the buttons from 1 (left), the input model from 0.
                    input_.push_mouse_button(e.button - 1, e.down);
                } else if constexpr (std::is_same_v<T, MouseMotionEvent>) {
                    input_.push_mouse_position(e.position);
                } else if constexpr (std::is_same_v<T, TouchEvent>) {
                    const int id = touch_id(e.finger);
                    switch (e.phase) {
                        case FingerPhase::Began:
                            input_.push_touch_down(id, e.position);
                            break;
                        case FingerPhase::Moved:
                            input_.push_touch_move(id, e.position);
                            break;
                        case FingerPhase::Ended:
                            input_.push_touch_up(id, e.position);
                            // The finger is only queued here; its id stays taken until the next
                            // feed().
                            lifted_.push_back(e.finger);
                            break;
                        case FingerPhase::Cancelled:
                            input_.push_touch_cancel(id);
                            lifted_.push_back(e.finger);
                            break;
                    }
                } else if constexpr (std::is_same_v<T, ControllerButtonEvent>) {
                    // insert() reports true only for a pad not yet in the set, so a pad whose
                    // first sign of life is a button is still announced before that button.
                    if (pads_.insert(e.controller).second) {
                        input_.push_pad_added(e.controller);
                    }
                    input_.push_pad_button(e.controller, e.button, e.down);
                } else if constexpr (std::is_same_v<T, ControllerAxisEvent>) {
                    if (pads_.insert(e.controller).second) {
                        input_.push_pad_added(e.controller);
                    }
                    input_.push_pad_axis(e.controller, e.axis, e.value);
                } else if constexpr (std::is_same_v<T, ControllerDeviceEvent>) {
                    // An unplugged pad lets go of everything it held.
                    if (e.added && pads_.insert(e.controller).second) {
                        input_.push_pad_added(e.controller);
                    } else if (!e.added && pads_.erase(e.controller) > 0) {
                        // erase() returns 0 for a pad that was not announced, and then no removal
                        // is sent.
                        input_.push_pad_removed(e.controller);
                    }
                } else if constexpr (std::is_same_v<T, AccelerometerEvent>) {
                    input_.push_acceleration(e.acceleration);
                }
            },
            event);
    }
    if (events.focus_lost) {
        input_.push_focus_lost();
    }
}

}  // namespace kb
