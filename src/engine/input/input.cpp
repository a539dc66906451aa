/*
 * Turns device events into one steady picture of touches, mouse, keys and pads for each frame. The
 * push calls only append to queue_; before_frame clears the last frame's edges, takes the queue
 * and runs its events through apply. An event that apply refuses goes back on the queue for the
 * next frame, along with later events of the same finger. The readers look up the resulting state
 * without changing it, so a press or release shows until the next before_frame.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kb {

namespace {

// mouse_buttons_ has three slots, so this check must come before any indexing: button 3 or -1
// reads as not pressed, and apply drops an event that carries one.
bool valid_button(int button) {
    return button >= 0 && button < 3;
}

}  // namespace

bool Input::mouse_button(int button) const {
    return valid_button(button) && mouse_buttons_[button].held;
}

bool Input::mouse_button_down(int button) const {
    return valid_button(button) && mouse_buttons_[button].went_down;
}

bool Input::mouse_button_up(int button) const {
    return valid_button(button) && mouse_buttons_[button].went_up;
}

float Input::axis(const std::string& name) const {
    if (name == "Mouse X") {
        return mouse_delta_.x * kMouseAxisPerPixel;
    }
    if (name == "Mouse Y") {
        return mouse_delta_.y * kMouseAxisPerPixel;
    }
    // The letters' positions (USB numbering: A 4, D 7, S 22, W 26), so the axes sit under
    // the same fingers on every layout.
    if (name == "Horizontal") {
        // Either key of a side counts once, so the right arrow and position 7 together still give
        // 1. Opposite sides cancel: 1 - 1 = 0.
        return ((key("right") || key_at(7)) ? 1.0f : 0.0f) -
               ((key("left") || key_at(4)) ? 1.0f : 0.0f);
    }
    if (name == "Vertical") {
        return ((key("up") || key_at(26)) ? 1.0f : 0.0f) -
               ((key("down") || key_at(22)) ? 1.0f : 0.0f);
    }
    return 0.0f;
}

bool Input::key(const std::string& name) const {
    // Looked up with find, so asking about a key that was never pushed reads false and adds no
    // entry to the map.
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.held;
}

bool Input::key_down(const std::string& name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.went_down;
}

bool Input::key_up(const std::string& name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.went_up;
}

bool Input::key_at(Scancode code) const {
    auto it = positions_.find(code);
    return it != positions_.end() && it->second.held;
}

void Input::push_touch_down(int id, Vec2 position) {
    queue_.push_back({Kind::Down, id, position});
}

void Input::push_touch_move(int id, Vec2 position) {
    queue_.push_back({Kind::Move, id, position});
}

void Input::push_touch_up(int id, Vec2 position) {
    queue_.push_back({Kind::Up, id, position});
}

void Input::push_touch_cancel(int id) {
    queue_.push_back({Kind::Cancel, id});
}

void Input::push_mouse_position(Vec2 position) {
    queue_.push_back({Kind::MousePos, 0, position});
}

void Input::push_mouse_button(int button, bool down) {
    // The button number travels in the event's id field, which touches use for the finger and pads
    // for the pad.
    Event e{Kind::MouseButton, button};
    e.down = down;
    queue_.push_back(e);
}

void Input::push_key(const std::string& name, bool down, Scancode code) {
    Event e{Kind::Key};
    e.down = down;
    e.name = name;
    // The position is looked up when the key is pushed, so a layout change before the next frame
    // does not affect it. If none is found, only the key's name is recorded.
    e.code = code != kNoScancode ? code : keyboard_layout().scancode_of(name);
    queue_.push_back(e);
}

void Input::push_acceleration(Vec3 g) {
    Event e{Kind::Accel};
    e.value = g;
    queue_.push_back(e);
}

void Input::push_back() {
    queue_.push_back({Kind::Back});
}

void Input::push_focus_lost() {
    queue_.push_back({Kind::FocusLost});
}

void Input::push_pad_added(int pad) {
    queue_.push_back({Kind::PadAdded, pad});
}

void Input::push_pad_removed(int pad) {
    queue_.push_back({Kind::PadRemoved, pad});
}

void Input::push_pad_axis(int pad, const std::string& axis, float value) {
    Event e{Kind::PadAxis, pad};
    e.name = axis;
    // The reading travels in x; apply clamps it to -1..1 when the frame starts.
    e.value = Vec3(value, 0.0f, 0.0f);
    queue_.push_back(e);
}

void Input::push_pad_button(int pad, const std::string& button, bool down) {
    Event e{Kind::PadButton, pad};
    e.name = button;
    e.down = down;
    queue_.push_back(e);
}

float Input::pad_axis(const std::string& name) const {
    float value = 0.0f;
    for (const auto& [id, pad] : pads_) {
        auto it = pad.axes.find(name);
        // Compares sizes but keeps the sign: readings of 0.4 and -0.9 give -0.9. On a tie such as
        // 0.5 and -0.5 the pad with the lower id wins, since the map is walked in id order and the
        // test is strict.
        if (it != pad.axes.end() && std::fabs(it->second) > std::fabs(value)) {
            value = it->second;
        }
    }
    return value;
}

bool Input::pad_button(const std::string& name) const {
    return std::any_of(pads_.begin(), pads_.end(), [&](const auto& entry) {
        auto it = entry.second.buttons.find(name);
        return it != entry.second.buttons.end() && it->second.held;
    });
}

// Each pad keeps its own edges, so a press on one pad is seen even while another already holds the
// same button.
bool Input::pad_button_down(const std::string& name) const {
    return std::any_of(pads_.begin(), pads_.end(), [&](const auto& entry) {
        auto it = entry.second.buttons.find(name);
        return it != entry.second.buttons.end() && it->second.went_down;
    });
}

std::vector<std::string> Input::keys_down_now() const {
    std::vector<std::string> out;
    for (const auto& [name, b] : keys_) {
        if (b.went_down) {
            out.push_back(name);
        }
    }
    return out;
}

std::vector<Scancode> Input::key_positions_down_now() const {
    std::vector<Scancode> out;
    for (const auto& [code, b] : positions_) {
        if (b.went_down) {
            out.push_back(code);
        }
    }
    return out;
}

std::vector<std::string> Input::pad_buttons_down_now() const {
    std::vector<std::string> out;
    for (const auto& [id, pad] : pads_) {
        for (const auto& [name, b] : pad.buttons) {
            // Two pads that press "a" in the same frame put it in the list once.
            if (b.went_down && std::find(out.begin(), out.end(), name) == out.end()) {
                out.push_back(name);
            }
        }
    }
    return out;
}

// The pointer leads into touches_, so it must not be kept across a push_back or an erase.
Touch* Input::find_touch(int id) {
    for (Touch& t : touches_) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

// Only a change sets an edge, so a repeated down while held returns false and leaves went_down
// alone. A press and release in the same frame leave both edges set and held false, which is why
// readers of presses must not rely on held.
bool Input::set_held(Button& b, bool down) {
    const bool pressed = down && !b.held;
    if (pressed) {
        b.went_down = true;
    } else if (!down && b.held) {
        b.went_up = true;
    }
    b.held = down;
    return pressed;
}

bool Input::apply(const Event& e, std::vector<int>& began_now, std::vector<int>& ended_now) {
    const auto in = [](const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    switch (e.kind) {
        case Kind::Down: {
            // The lifted touch stays in touches_ until the next before_frame, so starting it again
            // now would put two entries with one id in the list.
            if (in(ended_now, e.id)) {
                return false;  // the same finger again: it begins next frame
            }
            if (Touch* t = find_touch(e.id)) {
                t->position = e.position;  // already down: a lost lift, treat as a move
                return true;
            }
            Touch t;
            t.id = e.id;
            t.position = e.position;
            t.start_position = e.position;
            t.phase = TouchPhase::Began;
            touches_.push_back(t);
            began_now.push_back(e.id);
            return true;
        }
        case Kind::Move:
        case Kind::Up:
        case Kind::Cancel: {
            // For a quick tap, Down and Up arrive in one batch: Down is applied, Up waits, and the
            // game sees Began in one frame and Ended in the next.
            if (in(began_now, e.id)) {
                return false;  // a touch shows its began phase for a whole frame first
            }
            Touch* t = find_touch(e.id);
            if (t == nullptr || in(ended_now, e.id)) {
                return true;  // no such finger: nothing to move or lift
            }
            // A cancel event has no position of its own, only the default zero; copying it would
            // throw the touch into the screen's corner.
            if (e.kind != Kind::Cancel) {
                t->position = e.position;
            }
            if (e.kind != Kind::Move) {
                t->phase = e.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
                ended_now.push_back(e.id);
            }
            return true;
        }
        case Kind::MousePos:
            mouse_position_ = e.position;
            // The pointer's own position is already updated here, even when the finger's move has
            // to wait for the next frame.
            if (mouse_as_touch_ && mouse_buttons_[0].held) {
                return apply({Kind::Move, kMouseTouchId, e.position}, began_now, ended_now);
            }
            return true;
        case Kind::MouseButton: {
            if (!valid_button(e.id)) {
                return true;
            }
            // The touch comes before set_held on purpose. If it must wait, the button stays
            // unchanged, so the same event still differs from held when it is tried again. Repeats
            // of the current state are skipped, so they make no second touch event.
            if (mouse_as_touch_ && e.id == 0 && e.down != mouse_buttons_[0].held) {
                const Event touch{e.down ? Kind::Down : Kind::Up, kMouseTouchId, mouse_position_};
                if (!apply(touch, began_now, ended_now)) {
                    return false;
                }
            }
            set_held(mouse_buttons_[e.id], e.down);
            return true;
        }
        case Kind::Key: {
            if (e.code != kNoScancode) {
                set_held(positions_[e.code], e.down);
            }
            // set_held must stay on the left of the test: with the name first, keys other than
            // escape would never be recorded. Its result also keeps a repeated escape from
            // counting as back again while held.
            if (set_held(keys_[e.name], e.down) && e.name == "escape") {
                back_pressed_ = true;
            }
            return true;
        }
        case Kind::Accel:
            acceleration_ = e.value;
            return true;
        case Kind::Back:
            back_pressed_ = true;
            return true;
        case Kind::FocusLost:
            focus_lost_ = true;
            return true;
        case Kind::PadAdded:
            // Indexing creates an empty pad if the id is new and leaves a known pad's state as it
            // is.
            pads_[e.id];
            return true;
        case Kind::PadRemoved:
            // Held buttons go with the pad, so readers see them as released without a went_up
            // edge.
            pads_.erase(e.id);
            return true;
        case Kind::PadAxis:
            pads_[e.id].axes[e.name] = std::clamp(e.value.x, -1.0f, 1.0f);
            return true;
        case Kind::PadButton: {
            set_held(pads_[e.id].buttons[e.name], e.down);
            return true;
        }
    }
    return true;
}

// Held buttons get a went_up edge, so before_frame must clear the old edges before calling this.
// Touches are only marked here; they stay readable for this frame and are erased at the start of
// the next.
void Input::release_everything() {
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Cancelled;
    }
    for (auto& [name, b] : keys_) {
        set_held(b, false);
    }
    for (auto& [code, b] : positions_) {
        set_held(b, false);
    }
    for (Button& b : mouse_buttons_) {
        set_held(b, false);
    }
    for (auto& [id, pad] : pads_) {
        for (auto& [name, b] : pad.buttons) {
            set_held(b, false);
        }
        for (auto& [name, value] : pad.axes) {
            value = 0.0f;
        }
    }
}

// Releases and lifts pass, as do pointer positions, focus loss and pads coming or going, so that
// state stays current under the block. Pad axes are dropped because a new reading would undo the
// zeros set by release_everything.
bool Input::dropped_while_blocked(const Event& e) {
    switch (e.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Back:
        case Kind::PadAxis:
            return true;
        case Kind::MouseButton:
        case Kind::Key:
        case Kind::PadButton:
            return e.down;
        default:
            return false;
    }
}

void Input::before_frame() {
    // Finished touches are removed here and not when they end, so the game has a whole frame to
    // see them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    std::vector<Vec2> previous;
    previous.reserve(touches_.size());
    for (Touch& t : touches_) {
        // previous[i] belongs to touches_[i] for the rest of this call, because apply appends
        // touches but never removes or reorders them.
        previous.push_back(t.position);
        t.phase = TouchPhase::Stationary;
    }
    const std::size_t carried = touches_.size();
    for (auto& [name, b] : keys_) {
        b.went_down = b.went_up = false;
    }
    for (auto& [code, b] : positions_) {
        b.went_down = b.went_up = false;
    }
    for (Button& b : mouse_buttons_) {
        b.went_down = b.went_up = false;
    }
    for (auto& [id, pad] : pads_) {
        for (auto& [name, b] : pad.buttons) {
            b.went_down = b.went_up = false;
        }
    }
    back_pressed_ = false;
    focus_lost_ = false;
    mouse_frame_start_ = mouse_position_;

    std::vector<Event> pending;
    // The swap empties queue_, so events put back during the loop below wait for the next frame
    // and are not visited again in this one.
    pending.swap(queue_);
    if (blocked_) {
        // The flag makes the general release happen once per block; the first frame without a
        // block arms it again.
        if (!released_for_block_) {
            release_everything();
            released_for_block_ = true;
        }
        // What went down is kept from the game, but named for the overlay that blocks it.
        blocked_presses_.clear();
        for (const Event& e : pending) {
            if ((e.kind == Kind::Key || e.kind == Kind::PadButton) && e.down) {
                blocked_presses_.push_back(e.kind == Kind::Key ? e.name : "pad " + e.name);
            }
        }
        // Must follow the loop above, which reads the very presses this removes.
        std::erase_if(pending, dropped_while_blocked);
    } else {
        blocked_presses_.clear();
        released_for_block_ = false;
    }
    std::vector<int> began_now;
    std::vector<int> ended_now;
    std::set<int> held_back;  // touch ids whose events wait for the next frame, in order
    for (const Event& e : pending) {
        const bool touch_event = e.kind == Kind::Down || e.kind == Kind::Move ||
                                 e.kind == Kind::Up || e.kind == Kind::Cancel;
        const bool mouse_touch =
            mouse_as_touch_ && (e.kind == Kind::MousePos || e.kind == Kind::MouseButton);
        // Keeps one finger's events in order. With Down, Up, Down in one batch, the first frame
        // begins the touch, the second ends it and the third begins it again. When the mouse acts
        // as a finger, all its buttons and moves wait behind touch 0 too.
        if ((touch_event && held_back.count(e.id) != 0) ||
            (mouse_touch && held_back.count(kMouseTouchId) != 0)) {
            queue_.push_back(e);
            continue;
        }
        if (!apply(e, began_now, ended_now)) {
            queue_.push_back(e);
            // Apart from touch events, apply refuses only mouse events that act as the finger, so
            // these are filed under the mouse's touch id.
            held_back.insert(touch_event ? e.id : kMouseTouchId);
        }
    }

    for (std::size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        // Touches from index carried on were added in this frame and have no entry in previous.
        if (i >= carried) {
            t.delta = Vec2(0.0f);  // began this frame
            continue;
        }
        t.delta = t.position - previous[i];
        // The delta is the net movement: from x 100 to 110 and back to 105 gives 5 and Moved,
        // while a return to 100 stays Stationary. Ended and Cancelled keep their phase but still
        // get a delta.
        if (t.phase == TouchPhase::Stationary && t.delta != Vec2(0.0f)) {
            t.phase = TouchPhase::Moved;
        }
    }
    mouse_delta_ = mouse_position_ - mouse_frame_start_;
}

}  // namespace kb
