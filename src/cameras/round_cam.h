#pragma once
// The orbit camera: circles a target at a fixed distance, looking at it. While the player
// drags (the mouse on a desktop, one finger on a phone) the orbit follows the drag; otherwise
// it turns slowly on its own; a game pad's right stick turns it too. Pitch stays within its
// limits. What counts as a drag comes from
// the user interface's event stream and is kept in the class-wide `isDrag`.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

struct UiEvent;

class roundCam : public Component {
    KB_COMPONENT(roundCam)
  public:
    // A release at least this far from the press on both axes lets the drag linger a moment.
    static constexpr float kDragThreshold = 5.0f;
    static constexpr float kCountingInterval = 0.02f;
    // The right stick counts past this push; at full push it turns this fast (degrees a
    // second, at the default speeds).
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kStickDegrees = 90.0f;

    Ref<GameObject> target;
    float distance = 5.0f;
    float xSpeed = 250.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float rotationSpeed = 0.0f;  // 0: no turn of its own
    static bool isDrag;
    static bool isMousePressed;

    void start() override;
    void update() override;
    void late_update() override;
    void on_ui_event(const UiEvent& event) override;
    void StartCounting();

    // Wraps an angle once toward [-360, 360], then clamps it to [min, max].
    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return x; }
    float pitch() const { return y; }

  private:
    bool mobile_with_touches(int count) const;
    Vec3 pointer_position(const UiEvent& event) const;
    Vec2 drag_movement() const;
    Vec2 right_stick() const;  // pushed past the dead zone, else zero; y up
    void place();

    float x = 0.0f;
    float y = 0.0f;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    float counter = 0.0f;
    Vec3 mouseUpPosition{0.0f};
    Vec3 mouseDownPosition{0.0f};
    float xMouseMoved = 0.0f;
    float yMouseMoved = 0.0f;
    float xx = 0.0f;  // kept for the scene; unused
    float yy = 0.0f;  // kept for the scene; unused
};

}  // namespace kb
