#pragma once
// The driving controls of the gameplay scene: the chosen control scheme (on-screen arrows,
// on-screen steering wheel or tilt), kept in the saved progress under "Controller", with only
// its own on-screen controls shown; the accelerator, brake and arrow flags that the pedals and
// arrows hold down; the reverse gear with its on-screen lever; and the camera switch.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"

namespace kb {

class CameraControl;
class CarController;
class Image;

class General : public Component {
    KB_COMPONENT(General)
  public:
    // The saved choice of scheme: 1 arrows, 2 steering wheel, 3 tilt.
    static constexpr const char* kControllerKey = "Controller";
    // The gear lever's two places and its travel per frame (reference pixels, not scaled by
    // the frame time, so the full travel of 108 takes 5 frames).
    static constexpr float kLeverX = -30.0f;
    static constexpr float kLeverForwardY = 54.0f;
    static constexpr float kLeverStep = 25.0f;
    // Spin of the camera point while it turns on its own (degrees per second).
    static constexpr float kCameraPointSpin = 75.0f;

    static Ref<General> Instance;  // the live controls; set when they start
    Ref<CarController> thisCarController;
    Ref<CameraControl> thisCameraController;
    Ref<GameObject> gearLever;
    Ref<GameObject> leftButton;
    Ref<GameObject> rightButton;
    Ref<GameObject> steeringControllsButton;  // selects the steering-wheel scheme
    Ref<GameObject> tiltControlsButton;       // selects the tilt scheme
    Ref<GameObject> buttonControlsButton;     // selects the arrows scheme
    Ref<Image> steeringWheel;                 // only the image is switched, not its object
    bool reverseGear = false;
    Ref<GameObject> leftButtonPosition;   // where the brake goes in the tilt scheme
    Ref<GameObject> brakeButtonPosition;  // the brake pedal
    // While true the car keeps its engine and reverse beep silent.
    static bool soundsOff;
    bool Accelerate = false;
    bool Brake = false;
    bool Left = false;
    bool Right = false;
    // The keys' and pad's steering in the buttons scheme, apart from the on-screen arrows'
    // Left and Right: the car steers from these with a lock and rate that shrink with speed.
    bool keyLeft = false;
    bool keyRight = false;

    // Kept for the scene; the driving controls do not use them.
    Ref<GameObject> mainControls;
    Ref<GameObject> topCamera;
    static bool adsSwitch;
    static bool levelDone;
    Ref<GameObject> cameraPoint;  // spun by the camera-point turn while it is on
    // The two looks the blink alternates on `CarController::collisionObject`.
    Material originalMaterial;
    Material otherMaterial;

    void start() override;
    void update() override;

    void ToogleAccelerate(bool flag) { Accelerate = flag; }
    void ToogleBrake(bool flag) { Brake = flag; }
    void Toogleft(bool flag) { Left = flag; }
    void ToogleRight(bool flag) { Right = flag; }
    void ControllerChangeButtons();
    void ControllerChangeSteering();
    void ControllerChangeTilt();
    void ReverseButton();
    void ChangeCamera();
    // Alternates the hit barrier's drawn material between `otherMaterial` and
    // `originalMaterial` every 0.25 s of game time, for as long as this component lives.
    // With no barrier set (or one that is gone) it waits on, changing nothing.
    Routine Blink();

    const Vec3& brake_button_start() const { return brakeButtonPositionOriginal; }

  private:
    enum class BrakePlace { Original, LeftButton, Stay };
    struct Scheme;
    void apply(const Scheme& scheme);

    Vec3 brakeButtonPositionOriginal{0.0f};
    bool once = false;
    bool backdisable = false;
    bool startRotation = false;  // the camera-point turn; nothing switches it on yet
};

}  // namespace kb
