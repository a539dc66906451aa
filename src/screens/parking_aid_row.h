#pragma once
// The row of parking-aid switches ("Sensors: on", "Guide lines: on") on a panel's card,
// centred at `y` reference pixels above the card's bottom.
namespace kb {

class GameObject;

void add_parking_aid_row(GameObject& card, float y);

}  // namespace kb
