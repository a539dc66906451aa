/*
 * Flips the two parking aids' shared on/off flags, saves them and redraws the captions. The flags
 * live in ParkingSensors and ReverseGuide, so several panels can show the same state; update()
 * calls show() each frame, which picks up a flip made elsewhere.
 */
#include "vehicle_controls/parking_aid_switches.h"

#include "engine/core/engine.h"
#include "engine/settings/game_settings.h"
#include "engine/ui/text.h"
#include "vehicle_controls/parking_sensors.h"
#include "vehicle_controls/reverse_guide.h"

namespace kb {

std::string ParkingAidSwitches::caption(const std::string& aid, bool on) {
    return aid + (on ? ": on" : ": off");
}

void ParkingAidSwitches::ToggleSensors() {
    ParkingSensors::enabled = !ParkingSensors::enabled;
    remember();
    show();
}

void ParkingAidSwitches::ToggleGuideLines() {
    ReverseGuide::enabled = !ReverseGuide::enabled;
    remember();
    show();
}

// Writes both flags whichever one was flipped. Without a GameSettings system the flip still holds,
// but nothing is saved.
void ParkingAidSwitches::remember() {
    if (GameSettings* settings = engine().system<GameSettings>()) {
        settings->edit().parking_sensors = ParkingSensors::enabled;
        settings->edit().guide_lines = ReverseGuide::enabled;
        settings->save();
    }
}

// Either label may be unset, and is then skipped.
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
