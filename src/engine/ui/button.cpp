/*
 * Turns a pointer's down and up into one press and at most one click. The held pointer's id links
 * the two: press() sets it and runs the press hooks; release() clears it, runs the release hooks,
 * then the click bindings and lastly the listeners. Hiding the button drops the id, so a later up
 * does nothing.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"

namespace kb {

KB_REGISTER_COMPONENT(Button) {
    c.field(
        "interactable", [](const Button& b) { return b.interactable() ? "true" : "false"; },
        [](Button& b, const std::string& t) { b.set_interactable(parse_bool_text(t)); });
}

void Button::set_interactable(bool on) {
    // Turning this off mid-press keeps the press: release() still runs the release hooks, but no
    // click.
    interactable_ = on;
}

Button& Button::bind(Component& target, const std::string& op, OpArg arg) {
    click_.emplace_back(target, op, std::move(arg));
    return *this;
}

Button& Button::on_press(Component& target, const std::string& op, OpArg arg) {
    press_.emplace_back(target, op, std::move(arg));
    return *this;
}

Button& Button::on_release(Component& target, const std::string& op, OpArg arg) {
    release_.emplace_back(target, op, std::move(arg));
    return *this;
}

Button& Button::on_click(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
    return *this;
}

bool Button::press(int pointer_id) {
    // One holder at a time: while pointer 0 is down, press(1) returns false and runs no hooks.
    if (!interactable_ || !is_active_and_enabled() || pressed_pointer_) {
        return false;
    }
    pressed_pointer_ = pointer_id;
    // Copies: a bound operation may rebind or destroy this button.
    const std::vector<OpBinding> hooks = press_;
    for (const OpBinding& b : hooks) {
        b.invoke();
    }
    return true;
}

void Button::release(bool click) {
    if (!pressed_pointer_) {
        return;
    }
    // Cleared before the hooks run, so they see is_pressed() as false and a nested release()
    // returns at once.
    pressed_pointer_.reset();
    const std::vector<OpBinding> hooks = release_;
    for (const OpBinding& b : hooks) {
        b.invoke();
    }
    // A button made non-interactable or closed while held does not click.
    if (!click || !interactable_ || !is_active_and_enabled()) {
        return;
    }
    const std::vector<OpBinding> bindings = click_;
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const OpBinding& b : bindings) {
        b.invoke();
    }
    for (const auto& listener : listeners) {
        // Caught per listener, so one that throws a std::exception does not stop the next.
        try {
            listener();
        } catch (const std::exception& e) {
            log_error("Error in a click listener of '" + name() + "': " + e.what());
        }
    }
}

void Button::on_pointer_down(const PointerEvent& event) {
    press(event.pointer_id);
}

void Button::on_pointer_up(const PointerEvent& event) {
    // An empty optional equals no id, so an up without a press is ignored, as is another
    // pointer's.
    if (pressed_pointer_ == event.pointer_id) {
        release(event.released_over_target);
    }
}

void Button::on_disable() {
    // Nothing can reach a hidden button: forget the press without running hooks, so it does
    // not click when shown again.
    pressed_pointer_.reset();
}

}  // namespace kb
