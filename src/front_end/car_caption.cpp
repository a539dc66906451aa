/*
 * Shows the title at the menu's CarIndex on a label at each update; an index outside the titles
 * leaves the label's text unchanged.
 */
#include "front_end/car_caption.h"

#include "engine/ui/text.h"
#include "front_end/main_menu.h"

namespace kb {

void CarCaption::update() {
    if (!menu || !label) {
        return;
    }
    const int index = menu->CarIndex;
    if (index >= 0 && index < static_cast<int>(titles.size())) {
        label->set_text(titles[static_cast<std::size_t>(index)]);
    }
}

KB_REGISTER_COMPONENT(CarCaption) {
    c.field("menu", &CarCaption::menu).field("label", &CarCaption::label);
}

}  // namespace kb
