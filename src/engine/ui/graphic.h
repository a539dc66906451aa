#pragma once
// What images and text labels share: a colour with alpha and whether the element catches
// pointers. A graphic is drawn while its component is enabled and its object active in
// hierarchy; later siblings and children are drawn on top of earlier ones.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class RectTransform;

class Graphic : public Component {
  public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha in 0..1
    // Catches pointers: the topmost such graphic under a pointer is what it hits.
    bool raycast_target = true;

    void set_color(Vec4 c) { color = c; }
    void set_alpha(float alpha) { color.w = alpha; }
    // The element's rectangle (the RectTransform on the same object), or null.
    RectTransform* rect_transform() const;
    // Drawn and hit-testable now.
    bool visible() const { return is_active_and_enabled(); }
};

}  // namespace kb
