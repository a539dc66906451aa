#pragma once
// The back action in the menu: the phone's back key (or Escape on a desktop) does what the
// menu's back buttons do.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class MainMenu;

class MenuBackKey : public Component {
    KB_COMPONENT(MenuBackKey)
  public:
    Ref<MainMenu> menu;

    void update() override;
};

}  // namespace kb
