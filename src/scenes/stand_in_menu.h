#pragma once
// A plain level list that stands in for the menu scene (build index 1) until the real menu
// with its showroom exists: one button per shipped level, and it opens the gameplay scene
// a second after a level is chosen, as the menu does.
#include "engine/core/component.h"

namespace kb {

class Engine;

class LevelPicker : public Component {
    KB_COMPONENT(LevelPicker)
  public:
    void awake() override;
    void Play(int level);
    void OpenGameplay();
};

void build_stand_in_menu_scene(Engine& engine);

}  // namespace kb
