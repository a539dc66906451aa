#pragma once
// Lights an on-screen pedal or arrow as pressed while its driving flag is held by something
// other than a finger on it (a key, a pad, or a finger on another control), so the screen
// always shows what the car is being told. A finger's own press is already drawn pressed.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class ControlLight : public Component {
    KB_COMPONENT(ControlLight)
  public:
    enum class Flag { Accelerate, Brake, Left, Right };
    // How much darker a lit control is drawn, as a held button is.
    static constexpr float kLitShade = 0.72f;

    Flag flag = Flag::Accelerate;

    void start() override;
    void update() override;

    bool lit() const { return lit_; }

  private:
    Vec4 face_{1.0f};
    bool lit_ = false;
};

}  // namespace kb
