/*
 * Adds a switches component to the card and builds two toggle buttons bound to it, then gives that
 * component references to their caption texts.
 */
#include "screens/parking_aid_row.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "screens/driving_look.h"
#include "vehicle_controls/parking_aid_switches.h"

namespace kb {

void add_parking_aid_row(GameObject& card, float y) {
    auto& switches = card.add_component<ParkingAidSwitches>();
    struct Switch {
        const char* op;
        float x;
        Ref<Text> ParkingAidSwitches::*label;
    };
    // Centres 300 apart and widths of 270 leave a gap of 30 between the buttons.
    for (const Switch& s :
         {Switch{"ToggleSensors", -150.0f, &ParkingAidSwitches::sensorsLabel},
          Switch{"ToggleGuideLines", 150.0f, &ParkingAidSwitches::guideLinesLabel}}) {
        Button& button =
            make_button(card, s.op, at({0.5f, 0.0f}, {s.x, y}, {270, 64}), " ", switches, s.op);
        button.get_component<Image>()->color = kControlColor;
        // The caption is found by name, such as ToggleSensorsLabel, so it must exist once
        // make_button returns.
        GameObject* caption = button.game_object().find_child(std::string(s.op) + "Label");
        Text& text = *caption->get_component<Text>();
        text.font_size = 28;
        switches.*s.label = ref_to(text);
    }
}

}  // namespace kb
