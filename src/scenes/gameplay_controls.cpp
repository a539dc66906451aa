#include "scenes/gameplay_controls.h"

#include <string>

#include "cameras/camera_control.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "level_play/game_manager.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/device_controls.h"
#include "vehicle_controls/drive_pause.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {

namespace {

// The chase camera's two views, in whole metres: a low view from behind that shows the way
// ahead, and a high view almost straight down that shows the car in its bay.
constexpr int kBehindHeight = 3;
constexpr int kBehindDistance = 7;
constexpr int kHighHeight = 12;
constexpr int kHighDistance = 4;

// The wheel's lock: the full 540 degrees steer the front wheels their full 50.
constexpr float kWheelLock = CarController::kWheelLock;

const Vec4 kPedalColor{0.2f, 0.75f, 0.3f, 0.9f};
const Vec4 kBrakeColor{0.85f, 0.2f, 0.2f, 0.9f};
const Vec4 kArrowColor{0.95f, 0.62f, 0.12f, 0.85f};
const Vec4 kGearColor{0.15f, 0.17f, 0.2f, 0.85f};

// Controls are placed by their centre, so the brake can take the left arrow's place by
// position alone.
void centre_pivot(GameObject& control, Vec2 centre) {
    RectTransform& rect = *control.get_component<RectTransform>();
    rect.pivot = Vec2(0.5f);
    rect.set_anchored_position(centre);
}

Button& make_control(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 centre,
                     Vec2 size, const std::string& label, Vec4 color) {
    Button& button = make_hold_button(parent, name, at(anchor, centre, size), label);
    button.get_component<Image>()->color = color;
    centre_pivot(button.game_object(), centre);
    return button;
}

// A pedal or arrow: the flag is held true from the finger's press to its release.
Button& make_pedal(GameObject& parent, General& controls, const std::string& name,
                   const std::string& op, Vec2 anchor, Vec2 centre, Vec2 size,
                   const std::string& label, Vec4 color) {
    Button& button = make_control(parent, name, anchor, centre, size, label, color);
    button.on_press(controls, op, true).on_release(controls, op, false);
    return button;
}

Button& make_switch(GameObject& parent, General& controls, const std::string& op,
                    const std::string& label) {
    Button& button =
        make_control(parent, op, {0.0f, 1.0f}, {110, -60}, {180, 84}, label, kButtonColor);
    button.bind(controls, op);
    return button;
}

// The gear lever in its slot, on the reverse button: "D" at the top, "R" at the bottom.
GameObject& make_gear_lever(Button& reverse) {
    GameObject& box = make_element(reverse.game_object(), "GearBox", fill_parent());
    make_image(box, "GearSlot", at({0.5f, 0.5f}, {General::kLeverX, 0}, {14, 130}),
               Vec4(0.05f, 0.05f, 0.06f, 1.0f))
        .raycast_target = false;
    make_label(box, "GearDrive", at({0.5f, 0.5f}, {28, General::kLeverForwardY}, {40, 40}), "D",
               30);
    make_label(box, "GearReverse", at({0.5f, 0.5f}, {28, -General::kLeverForwardY}, {40, 40}), "R",
               30);
    Image& lever = make_image(
        box, "gearLever", at({0.5f, 0.5f}, {General::kLeverX, General::kLeverForwardY}, {44, 44}),
        Vec4(0.92f, 0.92f, 0.95f, 1.0f));
    lever.raycast_target = false;
    return lever.game_object();
}

Ref<GameObject> child_ref(GameObject* car, const char* name) {
    GameObject* child = car != nullptr ? car->find_child(name) : nullptr;
    return child != nullptr ? child->ref() : Ref<GameObject>();
}

}  // namespace

GameObject* player_car(Engine& engine, const std::vector<GameObject*>& cars) {
    GameObject* chosen = nullptr;
    if (engine.has_store()) {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            if (engine.store().read("car" + std::to_string(i + 1)) == 1) {
                chosen = cars[i];
            }
        }
    }
    for (std::size_t i = 0; chosen == nullptr && i < cars.size(); ++i) {
        if (cars[i]->active_self()) {
            chosen = cars[i];
        }
    }
    return chosen;
}

void build_gameplay_controls(Engine& engine, GameManager* manager,
                             const std::vector<GameObject*>& cars) {
    GameObject* car = player_car(engine, cars);
    GameObject& root = engine.create_object("General");
    General& controls = root.add_component<General>();
    if (CarController* controller =
            car != nullptr ? car->get_component<CarController>() : nullptr) {
        controls.thisCarController = ref_to(*controller);
    }

    GameObject* camera_object = engine.find_any("MainCamera");
    if (camera_object == nullptr) {
        camera_object = &engine.create_object("MainCamera");
    }
    CameraControl& camera = camera_object->add_component<CameraControl>();
    camera.target = child_ref(car, "CameraPivot");
    camera.backCameraHeight = kBehindHeight;
    camera.backCameraDistance = kBehindDistance;
    camera.topCameraHeight = kHighHeight;
    camera.topCameraDistance = kHighDistance;
    controls.thisCameraController = ref_to(camera);

    // Under the level's panels, so an open panel covers the controls.
    GameObject& canvas = make_canvas(engine, "DrivingControls", 5);

    // Left thumb.
    Button& left = make_pedal(canvas, controls, "Left", "Toogleft", {0, 0}, {120, 130}, {170, 170},
                              "<", kArrowColor);
    Button& right = make_pedal(canvas, controls, "Right", "ToogleRight", {0, 0}, {310, 130},
                               {170, 170}, ">", kArrowColor);
    controls.leftButton = left.game_object().ref();
    controls.rightButton = right.game_object().ref();
    controls.leftButtonPosition = left.game_object().ref();
    Image& wheel_image = make_image(canvas, "steeringWheel", at({0, 0}, {215, 205}, {340, 340}));
    centre_pivot(wheel_image.game_object(), {215, 205});
    // Only the image is switched with the scheme, so the wheel has no child graphics: they
    // would stay on screen in the other schemes.
    auto& wheel = wheel_image.game_object().add_component<SteeringWheel>();
    wheel.steeringWheelGraphic = ref_to(wheel_image);
    wheel.maximumSteeringAngle = kWheelLock;
    controls.steeringWheel = ref_to(wheel_image);

    // Right thumb.
    make_pedal(canvas, controls, "Accelerate", "ToogleAccelerate", {1, 0}, {-105, 160}, {150, 240},
               "GAS", kPedalColor);
    Button& brake = make_pedal(canvas, controls, "Brake", "ToogleBrake", {1, 0}, {-280, 125},
                               {160, 170}, "BRAKE", kBrakeColor);
    controls.brakeButtonPosition = brake.game_object().ref();
    Button& reverse =
        make_control(canvas, "ReverseButton", {1, 0}, {-450, 125}, {120, 190}, "", kGearColor);
    reverse.bind(controls, "ReverseButton");
    controls.gearLever = make_gear_lever(reverse).ref();

    // Up top.
    controls.steeringControllsButton =
        make_switch(canvas, controls, "ControllerChangeSteering", "Wheel").game_object().ref();
    controls.tiltControlsButton =
        make_switch(canvas, controls, "ControllerChangeTilt", "Tilt").game_object().ref();
    controls.buttonControlsButton =
        make_switch(canvas, controls, "ControllerChangeButtons", "Arrows").game_object().ref();
    make_control(canvas, "ChangeCamera", {1, 1}, {-120, -190}, {100, 84}, "CAM", kButtonColor)
        .bind(controls, "ChangeCamera");

    root.add_component<DeviceControls>().steeringWheel = ref_to(wheel);
    auto& pause = root.add_component<DrivePause>();
    if (manager != nullptr) {
        pause.gameManager = ref_to(*manager);
    }
}

}  // namespace kb
