#pragma once
// The driving screen's speed read-out: the player's car's speed in whole km/h, shown on a
// label every frame ("12 km/h").
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class CarController;
class Text;

class Speedometer : public Component {
    KB_COMPONENT(Speedometer)
  public:
    Ref<CarController> car;
    Ref<Text> label;

    void update() override;

    // "0 km/h" for speeds under half a km/h, so a car at rest never reads "-0".
    static std::string reading(float kmh);
};

}  // namespace kb
