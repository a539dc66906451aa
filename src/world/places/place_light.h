#pragma once
// The light a place is played in. While its object is active the scene's sun takes the place's
// settings (a dim garage, a night sky) and the objects it switches (the cars' headlights at
// night) are on; when the object is switched off the sun gets back what it had and they go
// off again, so the next level's place starts from the scene's own daylight.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/sun_light.h"

namespace kb {

class PlaceLight : public Component {
    KB_COMPONENT(PlaceLight)
  public:
    SunSettings sun;
    std::vector<Ref<GameObject>> switched;  // active only while the place is

    void on_enable() override;
    void on_disable() override;

  private:
    Ref<SunLight> lit_;                // the sun this place changed
    std::optional<SunSettings> kept_;  // what it had before
};

}  // namespace kb
