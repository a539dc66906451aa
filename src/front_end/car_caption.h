#pragma once
// The name of the car on show in the showroom, under its title.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class MainMenu;
class Text;

class CarCaption : public Component {
    KB_COMPONENT(CarCaption)
  public:
    Ref<MainMenu> menu;
    Ref<Text> label;
    std::vector<std::string> titles;  // by the menu's CarIndex

    void update() override;
};

}  // namespace kb
