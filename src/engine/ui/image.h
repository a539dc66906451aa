#pragma once
// A user-interface image: a rectangle filled with its colour, or with a sprite (a texture
// named in the game's assets) tinted by it. Disabling the component hides the image and
// stops it from catching pointers; the object stays active. Its rotation is the rotation of
// its RectTransform.
#include <string>

#include "engine/ui/graphic.h"

namespace kb {

class Image : public Graphic {
    KB_COMPONENT(Image)
  public:
    std::string sprite;  // empty: a plain colour rectangle

    float rotation_degrees() const;
    void set_rotation_degrees(float degrees);
};

}  // namespace kb
