#pragma once
// The chase camera: after every frame's other updates it places itself behind its target at
// the view's distance, eases its height and heading after the target's and looks at the
// target. The behind view and the high view each have their own height and distance. A
// two-finger pinch in the upper part of the screen (above the driving controls) zooms.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

namespace kb {

class CameraControl : public Component {
    KB_COMPONENT(CameraControl)
  public:
    // Pinches start above this screen height; lower fingers are on the driving controls.
    static constexpr float kPinchFloor = 400.0f;
    static constexpr float kMinFieldOfView = 20.0f;
    static constexpr float kMaxFieldOfView = 60.0f;

    Ref<GameObject> target;  // followed and looked at; the "Player" object when unset
    float distance = 10.0f;  // taken from the view's whole-number setting every frame
    float height = 5.0f;
    float heightDamping = 2.0f;         // fraction per second
    float rotationDamping = 3.0f;       // fraction per second
    float perspectiveZoomSpeed = 0.1f;  // field-of-view degrees per pixel of pinch
    int backCameraHeight = 0;
    int backCameraDistance = 0;
    int topCameraHeight = 0;
    int topCameraDistance = 0;
    static bool TopCamera;  // the high view when true

    // Kept for the scene; they do not move the camera.
    float orthoZoomSpeed = 0.1f;
    Ref<GameObject> cameraPoint;
    float m_XSpeed = 250.0f;

    void start() override;
    void update() override;       // pinch zoom
    void late_update() override;  // follow

    // Vertical field of view (degrees) of the camera on this object.
    float field_of_view() const;
    void set_field_of_view(float degrees);

  private:
    bool isOrbit = true;
    float rotVal = 0.0f;
    UiRect rectTouch;
    float m_OrbitSpeedDelayTime = 0.0f;
    // Stands for the view of the camera drawn from this object until it has one.
    float fieldOfView = 60.0f;
};

// Interpolates between two headings (degrees) along the shorter arc by `fraction` (clamped to
// 0..1); a difference of exactly 180 degrees goes the positive way.
float lerp_heading(float from, float to, float fraction);

}  // namespace kb
