#pragma once
// A horizontal slider. Its value lies in [min, max]; a pointer going down on it or dragging
// it sets the value from the pointer's place along the slider, left end min, right end max.
// Every change of the value runs the bound operations: one that takes a float receives the
// new value, one without an argument is just called (and reads the slider itself).
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/op_binding.h"
#include "engine/ui/pointer_handler.h"

namespace kb {

class Slider : public Component, public PointerHandler {
    KB_COMPONENT(Slider)
  public:
    Slider() = default;
    Slider(float min, float max, float value) : min_(min), max_(max), value_(value) {}

    float value() const { return value_; }
    // Clamps to the range; runs the bindings when the value changes.
    void set_value(float value);
    // Sets the value without running the bindings (scene set-up).
    void set_value_silently(float value);
    float min() const { return min_; }
    float max() const { return max_; }
    void set_range(float min, float max);
    // The value as a fraction of the range, 0..1.
    float normalized_value() const;

    bool interactable = true;
    bool whole_numbers = false;

    Slider& bind(Component& target, const std::string& op, OpArg arg = {});

    void on_pointer_down(const PointerEvent& event) override;
    void on_drag(const PointerEvent& event) override;

  private:
    float clamp(float v) const;
    void set_from_pointer(Vec2 screen);

    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    std::vector<OpBinding> on_change_;
};

}  // namespace kb
