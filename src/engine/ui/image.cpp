/*
 * Registers an image's text fields and forwards its rotation to the RectTransform on the same
 * object, so no second angle can drift from it.
 */
#include "engine/ui/image.h"

#include "engine/ui/rect_transform.h"

namespace kb {

KB_REGISTER_COMPONENT(Image) {
    c.field("sprite", &Image::sprite)
        .field(
            "raycastTarget", [](const Image& i) { return i.raycast_target ? "true" : "false"; },
            [](Image& i, const std::string& t) { i.raycast_target = parse_bool_text(t); })
        .field(
            "alpha", [](const Image& i) { return format_float(i.color.w); },
            [](Image& i, const std::string& t) { i.color.w = parse_float_text(t); });
}

// Without a RectTransform this reads 0 and the setter does nothing.
float Image::rotation_degrees() const {
    const RectTransform* r = rect_transform();
    return r != nullptr ? r->rotation_degrees() : 0.0f;
}

void Image::set_rotation_degrees(float degrees) {
    if (RectTransform* r = rect_transform()) {
        r->set_rotation_degrees(degrees);
    }
}

}  // namespace kb
