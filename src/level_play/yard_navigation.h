#pragma once
// The practice yard's own buttons: drive the chosen level again from its start (the scene
// reloads and the level restorer brings the level back), choose another level, or go back to
// the main menu. While a level is driven, the yard pauses as the gameplay scene does: its
// pause button, the back action (Escape, the phone's back button), the pause binding and a
// lost window focus open the pause panel and stop the game's time; the back action or the
// binding again, or Resume, carry on. The level plate of the driving screen names the yard's
// level (the chooser's "CLevel"), not the menu's. While the chooser is open, the back action
// and the pad's B press the chooser's back button, which leaves the yard for the main menu.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "level_play/select_level.h"

namespace kb {

class Button;
class Text;

class YardNavigation : public Component {
    KB_COMPONENT(YardNavigation)
  public:
    static constexpr const char* kScene = "PracticeYard";
    static constexpr int kMenuIndex = 1;
    static constexpr int kLevels = SelectLevel::kLevels;

    Ref<GameObject> PlayerCar;      // driving needs the car switched on
    Ref<GameObject> Pannel;         // the chooser panel: no pause while it is open
    Ref<GameObject> LoadingPannel;  // nor while a level is loading
    Ref<GameObject> PausePanel;
    Ref<Text> levelText;      // the driving screen's level plate
    Ref<Button> chooserBack;  // the chooser's back button

    void update() override;

    void Restart();
    void ChooseLevel();
    void Menu();
    void Pause();
    void Resume();

    // A level is being driven: the car is on and no panel of the yard is open.
    bool driving() const;
    bool paused() const;
    // The chooser is open and waits for a level (none is loading, no pause over it).
    bool choosing() const;

    // What the level plate shows for a stored "CLevel".
    static std::string plate_text(int level);

  private:
    void show_level();

    bool pause_held_ = false;  // the pause binding was held last frame
    int shown_level_ = -1;     // the "CLevel" the plate shows; -1 before the first frame
};

}  // namespace kb
