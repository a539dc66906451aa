#pragma once
// Pauses the drive when the player looks away: when the window loses the focus (or is
// minimised) the pause panel opens as the pause button opens it. The back action (Escape, the
// phone's back button) and the pause binding (Escape and the pad's start button unless the
// player changed it) pause too, and resume from the pause panel; the pad's B button is the
// back action on the panels and keeps its driving binding while driving.
// On the level's completion and failure panels the back action and B go back to the level
// list, as the panels' Levels button does; nothing pauses there.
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
    // The completion or the failure panel is up (and the pause panel is not).
    bool results_open() const;

  private:
    bool pause_held_ = false;  // the pause binding was held last frame
};

}  // namespace kb
