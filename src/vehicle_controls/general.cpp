/*
 * Switches the driving screen between three control schemes and holds the pedal, gear and sound
 * flags. start() publishes the live component in Instance and picks a scheme from the saved
 * number. Each ControllerChange method ends in apply(), which stores the choice, tells the car and
 * shows or hides the on-screen controls. ReverseButton flips the gear flags and turns the camera
 * target, and update() then slides the lever over the following frames. Blink is started from
 * outside, once the caller has set the barrier object and both materials.
 */
#include "vehicle_controls/general.h"

#include "cameras/camera_control.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "game_state/run_fields.h"
#include "vehicle_controls/car_controller.h"

namespace kb {

// These belong to the class, not to one component: start() points Instance at the newest controls
// but leaves the three flags as they are.
Ref<General> General::Instance;
bool General::soundsOff = false;
bool General::adsSwitch = false;
bool General::levelDone = false;

// What one scheme shows: exactly one switch button, the one of the next scheme in the cycle
// arrows, steering wheel, tilt, arrows.
struct General::Scheme {
    // The braces in the ControllerChange methods fill these fields by position, and five of them
    // are neighbouring bools, so a new order here would still compile but show the wrong buttons.
    int stored;
    ControllerType type;
    bool arrows;
    bool wheel;
    bool steering_switch;
    bool tilt_switch;
    bool buttons_switch;
    BrakePlace brake;
};

namespace {

void set_active(const Ref<GameObject>& object, bool on) {
    if (object) {
        object->set_active(on);
    }
}

}  // namespace

void General::start() {
    Instance = ref_to(*this);
    // Undoes any slowed or stopped clock still in force; Blink's waits run in game time.
    engine().time().set_time_scale(1.0f);
    // Taken before a scheme is applied, because the tilt scheme moves the brake and this is the
    // place the arrows scheme returns it to.
    if (brakeButtonPosition) {
        brakeButtonPositionOriginal = brakeButtonPosition->transform().local_position();
    }
    Store& store = engine().store();
    // A first run stores the arrows scheme, so the read below finds a value.
    if (!store.exists(kControllerKey)) {
        store.write(kControllerKey, 1);
    }
    // Any other stored value leaves the scene's controls as they are, and stays stored.
    switch (store.read(kControllerKey)) {
        case 1:
            ControllerChangeButtons();
            break;
        case 2:
            ControllerChangeSteering();
            break;
        case 3:
            ControllerChangeTilt();
            break;
        default:
            break;
    }
}

void General::update() {
    if (gearLever) {
        Transform& lever = gearLever->transform();
        const Vec3 place(kLeverX, reverseGear ? -kLeverForwardY : kLeverForwardY, 0.0f);
        // The lever chases the flag from wherever it stands, so a press halfway just turns it
        // back. A full shift into reverse passes y = 54, 29, 4, -21, -46 and stops at -54.
        lever.set_local_position(move_towards(lever.local_position(), place, kLeverStep));
    }
    if (startRotation && cameraPoint) {
        Transform& point = cameraPoint->transform();
        const float yaw = point.local_euler_angles().y;
        point.set_local_euler_angles(
            {0.0f, yaw + kCameraPointSpin * engine().time().delta_time(), 0.0f});
    }
}

namespace {

void show_material(const Material& material) {
    // The cast gives null for an unset object as well as for one that is not a mesh renderer. It
    // is made afresh at each change, so the blink follows whichever object is set now.
    if (auto* renderer = dynamic_cast<MeshRenderer*>(CarController::collisionObject.get())) {
        renderer->material = material;
    }
}

}  // namespace

Routine General::Blink() {
    show_material(otherMaterial);
    co_await WaitSeconds{0.25f};
    show_material(originalMaterial);
    co_await WaitSeconds{0.25f};
    // Each routine ends by starting the next instead of looping, so a second start from outside
    // would add a second chain beside the first.
    start_routine(Blink());
}

void General::apply(const Scheme& scheme) {
    // The autopilot's demonstration switches to the wheel without changing the player's
    // stored choice.
    if (!run_fields::demo) {
        engine().store().write(kControllerKey, scheme.stored);
    }
    if (thisCarController) {
        thisCarController->thisController = scheme.type;
    }
    set_active(leftButton, scheme.arrows);
    set_active(rightButton, scheme.arrows);
    if (steeringWheel) {
        steeringWheel->set_enabled(scheme.wheel);
    }
    set_active(steeringControllsButton, scheme.steering_switch);
    set_active(tiltControlsButton, scheme.tilt_switch);
    set_active(buttonControlsButton, scheme.buttons_switch);
    if (brakeButtonPosition) {
        Transform& brake = brakeButtonPosition->transform();
        if (scheme.brake == BrakePlace::Original) {
            brake.set_local_position(brakeButtonPositionOriginal);
        } else if (scheme.brake == BrakePlace::LeftButton && leftButtonPosition) {
            // The local position is copied unchanged, so the two objects line up only if their
            // parents share a frame.
            brake.set_local_position(leftButtonPosition->transform().local_position());
        }
    }
}

void General::ControllerChangeButtons() {
    apply({1, ControllerType::buttons, true, false, true, false, false, BrakePlace::Original});
}

void General::ControllerChangeSteering() {
    // Stay suits the cycle: coming from the arrows, the brake is already at its original place.
    apply({2, ControllerType::steering, false, true, false, true, false, BrakePlace::Stay});
}

void General::ControllerChangeTilt() {
    apply({3, ControllerType::tilt, false, false, false, false, true, BrakePlace::LeftButton});
}

void General::ReverseButton() {
    // Both flags are flipped rather than set, so car and lever agree only while the two start out
    // equal.
    CarController::reverse = !CarController::reverse;
    reverseGear = !reverseGear;
    // The chase camera sits behind its target's facing: turned round, it swings to the front
    // of the car and looks back over it, along the way the car now goes.
    if (thisCameraController && thisCameraController->target) {
        // The angle is set outright from the flag, not turned by a further 180 degrees, so
        // repeated presses cannot add up.
        thisCameraController->target->transform().set_local_euler_angles(
            {0.0f, CarController::reverse ? 180.0f : 0.0f, 0.0f});
    }
}

void General::ChangeCamera() {
    CameraControl::TopCamera = !CameraControl::TopCamera;
}

KB_REGISTER_COMPONENT(General) {
    c.op("ToogleAccelerate", &General::ToogleAccelerate)
        .class_field("Instance", &General::Instance, nullptr)
        .op("ToogleBrake", &General::ToogleBrake)
        .op("Toogleft", &General::Toogleft)
        .op("ToogleRight", &General::ToogleRight)
        .op("ControllerChangeButtons", &General::ControllerChangeButtons)
        .op("ControllerChangeSteering", &General::ControllerChangeSteering)
        .op("ControllerChangeTilt", &General::ControllerChangeTilt)
        .op("ReverseButton", &General::ReverseButton)
        .op("ChangeCamera", &General::ChangeCamera)
        .field("thisCarController", &General::thisCarController)
        .field("thisCameraController", &General::thisCameraController)
        .field("gearLever", &General::gearLever)
        .field("leftButton", &General::leftButton)
        .field("rightButton", &General::rightButton)
        .field("steeringControllsButton", &General::steeringControllsButton)
        .field("tiltControlsButton", &General::tiltControlsButton)
        .field("buttonControlsButton", &General::buttonControlsButton)
        .field("steeringWheel", &General::steeringWheel)
        .field("reverseGear", &General::reverseGear)
        .field("leftButtonPosition", &General::leftButtonPosition)
        .field("brakeButtonPosition", &General::brakeButtonPosition)
        .class_field("soundsOff", &General::soundsOff, false)
        .field("Accelerate", &General::Accelerate)
        .field("Brake", &General::Brake)
        .field("Left", &General::Left)
        .field("Right", &General::Right)
        .field("mainControls", &General::mainControls)
        .field("topCamera", &General::topCamera)
        .class_field("adsSwitch", &General::adsSwitch, false)
        .class_field("levelDone", &General::levelDone, false);
}

}  // namespace kb
