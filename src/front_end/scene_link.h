#pragma once
// A button's way to another scene by its name (the practice yard from the main menu). Where
// the game has no scene of that name, pressing it logs one line and the player stays put.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class AudioSource;

class SceneLink : public Component {
    KB_COMPONENT(SceneLink)
  public:
    std::string sceneName;
    Ref<AudioSource> click;

    void Open();
};

}  // namespace kb
