#pragma once
// Counts a panel's figure up from 0 when the panel opens: it sits on a label drawn over the
// real figure's label (`figure`), which stays as the level manager wrote it and is hidden
// while the count runs. The count takes `seconds` of real time, so a panel that stops the
// game's time still counts; a full-screen ad over the panel holds the count until it closes.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

class Text;

class RewardCounter : public Component {
    KB_COMPONENT(RewardCounter)
  public:
    Ref<Text> figure;
    float seconds = 0.8f;

    void on_enable() override;
    void update() override;

    bool counting() const { return counting_; }

  private:
    void show_figure(bool on);

    float elapsed_ = 0.0f;
    bool counting_ = false;
    Vec4 figure_color_{1.0f};
};

}  // namespace kb
