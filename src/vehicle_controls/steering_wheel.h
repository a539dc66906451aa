#pragma once
// The on-screen steering wheel: the player grabs the wheel with a finger and turns it around
// its centre. The turn adds up into one angle shared by the scene (positive is clockwise on
// screen), clamped to the wheel's lock, drawn as the wheel's rotation, and springing back to
// zero once the wheel is let go. The car reads the angle every physics step.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

class Graphic;
class Image;
class RectTransform;
struct PointerEvent;

class SteeringWheel : public Component {
    KB_COMPONENT(SteeringWheel)
  public:
    // Around the centre the pointer's angle jumps about; closer than this it does not turn.
    static constexpr float kDeadRadius = 20.0f;
    static constexpr float kIdleAlpha = 0.35f;
    static constexpr float kHeldAlpha = 1.0f;

    Ref<Graphic> steeringWheelGraphic;  // the drawn wheel: its rectangle gives the centre
    float maximumSteeringAngle = 200.0f;
    float returnToCenterSpeed = 400.0f;  // degrees per second once let go
    static float wheelAngle;             // degrees, positive clockwise on screen

    void start() override;
    // Springs the let-go wheel back, step by step as the car reads it.
    void fixed_update() override;
    // Draws the wheel at its angle.
    void update() override;

    void PressEvent(const PointerEvent& eventData);
    void DragEvent(const PointerEvent& eventData);
    void ReleaseEvent(const PointerEvent& eventData);
    // The angle as a fraction of the lock, -1 to 1.
    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }

    // The pointer's unsigned angle (0 to 180 degrees) from the screen's up direction around
    // the wheel's centre.
    float pointer_angle(Vec2 position) const;
    Vec2 center_point() const { return centerPoint; }
    bool is_held() const { return wheelBeingHeld; }

  private:
    void set_alpha(float alpha);

    Ref<Image> steerImage;
    Ref<RectTransform> rectT;
    Vec2 centerPoint{0.0f};
    float wheelPrevAngle = 0.0f;
    bool wheelBeingHeld = false;
    Vec4 steerColor{1.0f};
};

}  // namespace kb
