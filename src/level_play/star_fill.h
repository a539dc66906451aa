#pragma once
// Fills in the completion panel's stars one after another when the panel opens: it sits on
// the stars' label and shows one more filled star every `seconds_per_star` of real time, up to
// the stars the level manager wrote there. A full-screen ad over the panel holds the filling.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class GameManager;

class StarFill : public Component {
    KB_COMPONENT(StarFill)
  public:
    Ref<GameManager> manager;
    float seconds_per_star = 0.35f;

    void on_enable() override;
    void update() override;

  private:
    float elapsed_ = 0.0f;
    bool filling_ = false;
};

}  // namespace kb
