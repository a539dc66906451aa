#pragma once
// Two switches for the parking aids, on the settings and pause panels: the parking sensors'
// beeps and the reverse guide lines. Each button flips its aid, remembered in the settings
// file, and its caption says what is in force ("Sensors: on").
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class Text;

class ParkingAidSwitches : public Component {
    KB_COMPONENT(ParkingAidSwitches)
  public:
    Ref<Text> sensorsLabel;
    Ref<Text> guideLinesLabel;

    void start() override { show(); }
    void update() override { show(); }

    void ToggleSensors();
    void ToggleGuideLines();

    static std::string caption(const std::string& aid, bool on);

  private:
    void show();
    void remember();
};

}  // namespace kb
