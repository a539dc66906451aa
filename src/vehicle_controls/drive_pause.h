#pragma once
// Pauses the drive when the player looks away: when the window loses the focus (or is
// minimised) the pause panel opens as the pause button opens it. The back action (Escape, the
// phone's back button) and the pause binding (Escape and the pad's start button unless the
// player changed it) pause too, and resume from the pause panel.
// Nothing happens while the level's result panel is up.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class GameManager;

class DrivePause : public Component {
    KB_COMPONENT(DrivePause)
  public:
    Ref<GameManager> gameManager;

    void update() override;

    // Driving: no pause, completion or failure panel is open.
    bool driving() const;
    bool paused() const;

  private:
    bool pause_held_ = false;  // the pause binding was held last frame
};

}  // namespace kb
