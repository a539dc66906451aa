#pragma once
// The rectangle of a user-interface element, laid out in the 1280 x 720 reference resolution
// and scaled to the screen. Anchors are fractions of the parent's rectangle (or of the whole
// screen for an element without a rectangle parent); the pivot is a fraction of the
// element's own rectangle; the anchored position places the pivot relative to the anchors.
//
// The element's Transform stays the truth for what the game moves: its local position is the
// pivot's offset from the parent's pivot (from the screen's bottom-left for a top element),
// its local z rotation turns the element (positive is counter-clockwise on screen) and its x
// and y scale scale it. Moving the Transform moves the anchored position with it, and a new
// screen size or parent size moves the Transform to keep the anchored position.
#include <array>

#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

struct UiRect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= min.x + size.x && p.y >= min.y && p.y <= min.y + size.y;
    }
};

class RectTransform : public Component {
    KB_COMPONENT(RectTransform)
  public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // The size beyond the anchors' span: with both anchors at one point it is the size.
    Vec2 size_delta{100.0f, 100.0f};

    Vec2 anchored_position() const;
    void set_anchored_position(Vec2 position);
    // Places the element at a point of its parent: anchors and pivot at `anchor`.
    void place(Vec2 anchor, Vec2 position, Vec2 size);
    // Stretches the element over its parent, inset by `inset` on every side.
    void stretch(float inset = 0.0f);

    // Local z rotation of the Transform, degrees, positive counter-clockwise.
    float rotation_degrees() const;
    void set_rotation_degrees(float degrees);

    // The rectangle in the element's own frame (reference units, pivot at the origin).
    UiRect rect() const;
    // The four corners on screen in pixels: bottom-left, top-left, top-right, bottom-right
    // (the user interface is an overlay, so world corners are screen pixels).
    std::array<Vec2, 4> screen_corners() const;
    // Axis-aligned screen rectangle around the corners.
    UiRect screen_rect() const;
    // A screen point in the element's own frame; the point is inside when rect() holds it.
    Vec2 screen_to_local(Vec2 screen) const;
    bool contains_screen_point(Vec2 screen) const {
        return rect().contains(screen_to_local(screen));
    }
    // The 2D transform from the element's own frame to screen pixels.
    glm::mat3 local_to_screen() const;

  private:
    RectTransform* parent_rect() const;
    // The parent's rectangle in the parent's own frame.
    UiRect parent_frame() const;
    // Where the pivot sits for an anchored position of zero, in the parent's frame.
    Vec2 anchor_reference() const;
    // Reconciles the anchored position with the Transform (see the top of this file).
    void sync() const;

    mutable Vec2 anchored_{0.0f};
    mutable Vec2 pushed_local_{0.0f};
};

}  // namespace kb
