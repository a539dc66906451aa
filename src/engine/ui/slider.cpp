/*
 * Keeps a slider's number within its range and turns pointer positions into values. Presses and
 * drags both pass through set_from_pointer() to set_value(), which also runs the bound operations.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace kb {

KB_REGISTER_COMPONENT(Slider) {
    c.field(
         "value", [](const Slider& s) { return format_float(s.value()); },
         [](Slider& s, const std::string& t) { s.set_value(parse_float_text(t)); })
        .field("interactable", &Slider::interactable);
}

float Slider::clamp(float v) const {
    // std::clamp needs its bounds in order, so they are sorted first and a range given backwards
    // still works.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    return whole_numbers ? std::round(v) : v;
}

void Slider::set_value(float value) {
    const float v = clamp(value);
    if (v == value_) {
        return;
    }
    value_ = v;
    // Looped over as a copy, so an operation that binds another one to this slider does not upset
    // the loop.
    const std::vector<OpBinding> bindings = on_change_;
    for (const OpBinding& b : bindings) {
        b.invoke_with(v);
    }
}

void Slider::set_value_silently(float value) {
    value_ = clamp(value);
}

void Slider::set_range(float min, float max) {
    min_ = min;
    max_ = max;
    set_value(value_);
}

float Slider::normalized_value() const {
    return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}

Slider& Slider::bind(Component& target, const std::string& op, OpArg arg) {
    on_change_.emplace_back(target, op, std::move(arg));
    return *this;
}

void Slider::set_from_pointer(Vec2 screen) {
    const RectTransform* r = get_component<RectTransform>();
    if (!interactable || r == nullptr) {
        return;
    }
    const UiRect local = r->rect();
    if (local.size.x <= 0.0f) {
        return;
    }
    const float t =
        std::clamp((r->screen_to_local(screen).x - local.min.x) / local.size.x, 0.0f, 1.0f);
    // A NaN gets through the clamp above and is stopped here.
    if (std::isfinite(t)) {
        // With a range of 10 to 20, a pointer a quarter of the way along gives 12.5.
        set_value(min_ + t * (max_ - min_));
    }
}

void Slider::on_pointer_down(const PointerEvent& event) {
    set_from_pointer(event.position);
}

void Slider::on_drag(const PointerEvent& event) {
    set_from_pointer(event.position);
}

}  // namespace kb
