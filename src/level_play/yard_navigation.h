#pragma once
// The practice yard's own buttons: drive the chosen level again from its start (the scene
// reloads and the level restorer brings the level back), choose another level, or go back to
// the main menu.
#include "engine/core/component.h"

namespace kb {

class YardNavigation : public Component {
    KB_COMPONENT(YardNavigation)
  public:
    static constexpr const char* kScene = "PracticeYard";
    static constexpr int kMenuIndex = 1;

    void Restart();
    void ChooseLevel();
    void Menu();
};

}  // namespace kb
