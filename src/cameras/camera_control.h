#pragma once
// The chase camera: after every frame's other updates it places itself behind its target at
// the view's distance, eases its height and heading after the target's and looks at the
// target. The behind view and the high view each have their own height and distance. A
// two-finger pinch in the upper part of the screen (above the driving controls) zooms.
//
// In reverse the driving controls turn the target round on the car, so the camera swings to
// the car's front and looks back over it. The behind view then stands higher and farther
// off and aims a little short of the target, toward itself: the car sits above the middle of
// the screen and the ground behind it (where a reversing car is going) stays above the
// pedals and the wheel, near end of the bay included.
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
    // The behind view while the target is turned round on the car that carries it (the
    // reverse gear): its height and distance, and how far short of the target, toward the
    // camera, it aims (metres). With either whole number at 0 the behind view stays as it is.
    int reverseCameraHeight = 0;
    int reverseCameraDistance = 0;
    float reverseLookShort = 0.0f;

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
    // The target is turned round (more than 90 degrees) on the object that carries it.
    bool swung() const;
    // Keeps the camera where it stands, looking at the target, for `seconds` of game time or
    // until the target moves or the view changes, before it follows again: the level's first
    // look at a bay beside or behind the car, before the camera swings round behind it.
    void hold_start_pose(float seconds);
    bool holding() const { return holdUntil >= 0.0; }

  private:
    bool isOrbit = true;
    float rotVal = 0.0f;
    UiRect rectTouch;
    float m_OrbitSpeedDelayTime = 0.0f;
    // Stands for the view of the camera drawn from this object until it has one.
    float fieldOfView = 60.0f;
    // The start pose's hold: until this game time (below 0: none), while the target stays
    // within kHoldSlack of where it stood.
    double holdUntil = -1.0;
    Vec3 holdTargetAt{0.0f};
    static constexpr float kHoldSlack = 0.3f;
};

// Interpolates between two headings (degrees) along the shorter arc by `fraction` (clamped to
// 0..1); a difference of exactly 180 degrees goes the positive way.
float lerp_heading(float from, float to, float fraction);

}  // namespace kb
