#pragma once
// A level layout whose pieces are built the first time it is switched on. The gameplay scene
// holds all fifty layouts, but only the one being played is ever active: the other forty-nine
// stay a single inactive object each instead of thousands of pieces that every frame would
// walk past.
#include <functional>

#include "engine/core/component.h"

namespace kb {

class LevelContent : public Component {
    KB_COMPONENT(LevelContent)
  public:
    // Builds the layout's pieces under this component's object.
    std::function<void(GameObject& root)> build;

    void on_enable() override;
    bool built() const { return built_; }

  private:
    bool built_ = false;
};

}  // namespace kb
