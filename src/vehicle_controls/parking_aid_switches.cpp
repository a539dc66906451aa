#include "vehicle_controls/parking_aid_switches.h"

#include "engine/ui/text.h"
#include "vehicle_controls/parking_sensors.h"
#include "vehicle_controls/reverse_guide.h"

namespace kb {

std::string ParkingAidSwitches::caption(const std::string& aid, bool on) {
    return aid + (on ? ": on" : ": off");
}

void ParkingAidSwitches::ToggleSensors() {
    ParkingSensors::enabled = !ParkingSensors::enabled;
    show();
}

void ParkingAidSwitches::ToggleGuideLines() {
    ReverseGuide::enabled = !ReverseGuide::enabled;
    show();
}

void ParkingAidSwitches::show() {
    if (sensorsLabel) {
        sensorsLabel->set_text(caption("Sensors", ParkingSensors::enabled));
    }
    if (guideLinesLabel) {
        guideLinesLabel->set_text(caption("Guide lines", ReverseGuide::enabled));
    }
}

KB_REGISTER_COMPONENT(ParkingAidSwitches) {
    c.op("ToggleSensors", &ParkingAidSwitches::ToggleSensors)
        .op("ToggleGuideLines", &ParkingAidSwitches::ToggleGuideLines)
        .field("sensorsLabel", &ParkingAidSwitches::sensorsLabel)
        .field("guideLinesLabel", &ParkingAidSwitches::guideLinesLabel);
}

}  // namespace kb
