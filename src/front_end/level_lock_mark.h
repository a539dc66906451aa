#pragma once
// The marks on one level button of the menu's level list: a drawn padlock while the button
// cannot be pressed, and a highlight on the furthest level that is open (the next one after
// it is still locked, or it is the last level).
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class Button;

class LevelLockMark : public Component {
    KB_COMPONENT(LevelLockMark)
  public:
    Ref<Button> button;
    Ref<Button> nextButton;  // absent on the last level
    Ref<GameObject> lockIcon;
    Ref<GameObject> currentMark;

    void on_enable() override { refresh(); }
    void update() override { refresh(); }

  private:
    void refresh();
};

}  // namespace kb
