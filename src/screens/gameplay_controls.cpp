#include "screens/gameplay_controls.h"

#include <optional>
#include <string>

#include "cameras/camera_control.h"
#include "cameras/camera_shake.h"
#include "cameras/high_view_fit.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "level_play/game_manager.h"
#include "level_play/level_complete.h"
#include "screens/driving_look.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/control_light.h"
#include "vehicle_controls/device_controls.h"
#include "vehicle_controls/drive_pause.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/hit_feedback.h"
#include "vehicle_controls/parking_sensors.h"
#include "vehicle_controls/reverse_guide.h"
#include "vehicle_controls/speedometer.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {

namespace {

// The chase camera's two views, in whole metres: a low view from behind that shows the way
// ahead, and a high view looking down at about 40 degrees that shows the car, its
// surroundings and about 29 m of the way ahead (44 m with the view widened to its limit), so
// the bays of the early levels are in view from the start.
constexpr int kBehindHeight = 3;
constexpr int kBehindDistance = 7;
constexpr int kHighHeight = 12;
constexpr int kHighDistance = 14;
// The behind view swung round for reversing: higher and farther off, aimed 3 m short of the
// car, so the bay being backed into (its near end too) shows above the pedals and the wheel.
constexpr int kReverseHeight = 6;
constexpr int kReverseDistance = 13;
constexpr float kReverseLookShort = 3.0f;
// The lens at the start, inside the pinch's 20 to 60 degrees with room on both sides.
constexpr float kStartFieldOfView = 50.0f;
// The landscape screen the driving screen is laid out for.
constexpr float kDesignAspect = 1280.0f / 720.0f;

// The wheel's lock: the full 540 degrees steer the front wheels their full 50.
constexpr float kWheelLock = CarController::kWheelLock;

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

// A pedal or arrow: the flag is held true from the finger's press to its release, and the
// control shows itself pressed while the flag is held by a key or pad too.
Button& make_pedal(GameObject& parent, General& controls, const std::string& name,
                   const std::string& op, ControlLight::Flag flag, Vec2 anchor, Vec2 centre,
                   Vec2 size, Vec4 color) {
    Button& button = make_control(parent, name, anchor, centre, size, "", color);
    button.on_press(controls, op, true).on_release(controls, op, false);
    button.game_object().add_component<ControlLight>().flag = flag;
    return button;
}

// The scheme switch names the scheme it selects, after an arrow.
Button& make_switch(GameObject& parent, General& controls, const std::string& op,
                    const std::string& selects) {
    Button& button = make_control(parent, op, {0.0f, 1.0f}, {120, -60}, {200, 84},
                                  "\u2192 " + selects, kControlColor);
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

// A read-out in the top row beside the scheme switch, over the sky of the behind view (a bay
// to the side shows just under the horizon, where read-outs under the switch would hide it)
// and clear of the thumbs: white bold text on a dark plate.
Text& make_readout(GameObject& canvas, const std::string& plate_name, const std::string& name,
                   float x, const std::string& text) {
    const Placement place = at({0.0f, 1.0f}, {x, -18}, {170, 52});
    make_image(canvas, plate_name, place, kPlateColor).raycast_target = false;
    Text& label = make_label(canvas, name, place, text, 28);
    label.bold = true;
    label.raycast_target = false;
    return label;
}

// Parking sensors that beep from the car, and guide lines behind it in reverse.
void add_parking_aids(GameObject& car, const Ref<CarController>& controller) {
    GameObject& speaker = car.engine().create_object("SensorBeep", &car);
    auto& beep = speaker.add_component<AudioSource>(make_clip("sensor_beep", 0.07f));
    beep.set_volume(0.5f);
    auto& sensors = car.add_component<ParkingSensors>();
    sensors.beep = ref_to(beep);
    sensors.car = controller;
    // The bumpers are at the ends of the car's body box.
    if (const BoxCollider* body = car.get_component_in_children<BoxCollider>()) {
        sensors.bodySize = body->size();
    }
    auto& guide = car.add_component<ReverseGuide>();
    guide.car = controller;
    guide.trackWidth = sensors.bodySize.x - 0.1f;
    guide.rearOverhang = 0.5f * sensors.bodySize.z;
}

// The high view of the level being played: the scene value when it shows the bay from the
// start, else the closest steep view that shows the car and the whole bay together, clear of
// every control and read-out. Fixed for the level, like the scene value it stands for. And
// where the behind view from behind the car does not show the bay, the camera's first pose:
// the behind view's height and distance on the far side of the car from the bay. The
// level's content is built as its layout wakes, so the bay is looked for in the first frames,
// before the camera's first follow.
class LevelHighView : public Component {
    KB_COMPONENT(LevelHighView)
  public:
    Ref<CameraControl> camera;
    Ref<GameObject> pivot;

    void update() override {
        if (!camera || !pivot || ++frames_ > kTries) {
            set_enabled(false);
            return;
        }
        const GameObject* bay = engine().find("FinishBay");
        const GameObject* finish = bay != nullptr ? bay->find_child("Finish") : nullptr;
        const LevelComplete* judge =
            finish != nullptr ? finish->get_component<LevelComplete>() : nullptr;
        if (judge == nullptr) {
            return;
        }
        const Vec2 half = judge->bay_size * 0.5f;
        std::vector<Vec3> corners;
        for (float x : {-half.x, half.x}) {
            for (float z : {-half.y, half.y}) {
                corners.push_back(bay->transform().position() +
                                  bay->transform().rotation() * Vec3(x, 0.0f, z));
            }
        }
        const Vec3 car = pivot->transform().position();
        const float heading = pivot->transform().euler_angles().y;
        const HighView view =
            fit_high_view(car, heading, corners, camera->field_of_view(), kDesignAspect,
                          {camera->topCameraHeight, camera->topCameraDistance});
        camera->topCameraHeight = view.height;
        camera->topCameraDistance = view.distance;
        // The camera starts where the behind view settles, behind the car. A bay to the side
        // of or behind the car is out of that view: the camera then first looks at the car
        // from its far side, the bay beyond it, holds that while the car stands for a moment,
        // and swings round behind it from there.
        const HighView behind{camera->backCameraHeight, camera->backCameraDistance};
        const std::optional<float> glance =
            start_glance_heading(car, heading, behind, corners, bay->transform().position(),
                                 camera->field_of_view(), kDesignAspect);
        if (!CameraControl::TopCamera) {
            Transform& placed = camera->transform();
            Vec3 at = car - quat_from_euler({0.0f, glance.value_or(heading), 0.0f}) *
                                Vec3(0, 0, 1) * static_cast<float>(behind.distance);
            at.y = car.y + static_cast<float>(behind.height);
            placed.set_position(at);
            placed.look_at(car);
            if (glance && *glance != heading) {
                camera->hold_start_pose(kGlanceSeconds);
            }
        }
        set_enabled(false);
    }

  private:
    static constexpr int kTries = 5;
    // How long the first look at a bay beside or behind the car lasts while the car stands.
    static constexpr float kGlanceSeconds = 1.5f;
    int frames_ = 0;
};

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
    camera.reverseCameraHeight = kReverseHeight;
    camera.reverseCameraDistance = kReverseDistance;
    camera.reverseLookShort = kReverseLookShort;
    // The practice yard picks its level later, with the scene open: it keeps the scene value.
    if (manager != nullptr) {
        auto& fit = camera_object->add_component<LevelHighView>();
        fit.camera = ref_to(camera);
        fit.pivot = camera.target;
    }
    controls.thisCameraController = ref_to(camera);
    // Zoom starts in the middle of its range, so a pinch can widen the view as well as narrow it.
    if (Camera* lens = camera_object->get_component<Camera>()) {
        lens->field_of_view = kStartFieldOfView;
    }
    // A hit shakes the camera (after the chase camera has placed it) and blinks the barrier.
    CameraShake& shake = camera_object->add_component<CameraShake>();
    if (car != nullptr) {
        car->add_component<HitFeedback>().cameraShake = ref_to(shake);
        add_parking_aids(*car, controls.thisCarController);
    }

    // Under the level's panels, so an open panel covers the controls.
    GameObject& canvas = make_canvas(engine, "DrivingControls", 5);
    // The controls sit along the screen's edges: they grow with the interface scale as long
    // as the two thumbs' groups keep apart.
    canvas.get_component<Canvas>()->layout_size = {960.0f, 470.0f};

    // Left thumb.
    Button& left = make_pedal(canvas, controls, "Left", "Toogleft", ControlLight::Flag::Left,
                              {0, 0}, {120, 130}, {170, 170}, kControlColor);
    add_icon(left, "arrow_left", {0, 0}, {110, 110});
    Button& right = make_pedal(canvas, controls, "Right", "ToogleRight", ControlLight::Flag::Right,
                               {0, 0}, {310, 130}, {170, 170}, kControlColor);
    add_icon(right, "arrow_right", {0, 0}, {110, 110});
    controls.leftButton = left.game_object().ref();
    controls.rightButton = right.game_object().ref();
    controls.leftButtonPosition = left.game_object().ref();
    Image& wheel_image = make_image(canvas, "steeringWheel", at({0, 0}, {215, 205}, {340, 340}),
                                    Vec4(1.0f), "steering_wheel");
    centre_pivot(wheel_image.game_object(), {215, 205});
    // Only the image is switched with the scheme, so the wheel has no child graphics: they
    // would stay on screen in the other schemes.
    auto& wheel = wheel_image.game_object().add_component<SteeringWheel>();
    wheel.steeringWheelGraphic = ref_to(wheel_image);
    wheel.maximumSteeringAngle = kWheelLock;
    controls.steeringWheel = ref_to(wheel_image);

    // Right thumb.
    Button& gas =
        make_pedal(canvas, controls, "Accelerate", "ToogleAccelerate",
                   ControlLight::Flag::Accelerate, {1, 0}, {-105, 160}, {150, 240}, kPedalColor);
    add_icon(gas, "icon_pedal", {0, 25}, {120, 150});
    make_label(gas.game_object(), "AccelerateLabel", at({0.5f, 0.0f}, {0, 32}, {140, 40}), "GAS",
               28)
        .bold = true;
    Button& brake = make_pedal(canvas, controls, "Brake", "ToogleBrake", ControlLight::Flag::Brake,
                               {1, 0}, {-280, 125}, {160, 170}, kBrakeColor);
    add_icon(brake, "icon_pedal", {0, 18}, {120, 110});
    make_label(brake.game_object(), "BrakeLabel", at({0.5f, 0.0f}, {0, 26}, {150, 40}), "BRAKE", 26)
        .bold = true;
    controls.brakeButtonPosition = brake.game_object().ref();
    Button& reverse =
        make_control(canvas, "ReverseButton", {1, 0}, {-450, 125}, {120, 190}, "", kControlColor);
    reverse.bind(controls, "ReverseButton");
    controls.gearLever = make_gear_lever(reverse).ref();

    // Up top.
    controls.steeringControllsButton =
        make_switch(canvas, controls, "ControllerChangeSteering", "Wheel").game_object().ref();
    controls.tiltControlsButton =
        make_switch(canvas, controls, "ControllerChangeTilt", "Tilt").game_object().ref();
    controls.buttonControlsButton =
        make_switch(canvas, controls, "ControllerChangeButtons", "Arrows").game_object().ref();
    Button& camera_switch =
        make_control(canvas, "ChangeCamera", {1, 1}, {-190, -50}, {100, 64}, "", kControlColor);
    camera_switch.bind(controls, "ChangeCamera");
    add_icon(camera_switch, "icon_camera", {0, 0}, {64, 64});

    // The level and the speed, each on a plate.
    // A player's own layout shows its id, as it has no number.
    const int level = MainMenu::CurrentLevel;
    make_readout(
        canvas, "LevelPlate", "LevelNumber", 240.0f,
        run_fields::OwnLevel.empty() ? "Level " + std::to_string(level) : run_fields::OwnLevel);
    Text& speed =
        make_readout(canvas, "SpeedPlate", "SpeedReadout", 420.0f, Speedometer::reading(0.0f));
    auto& speedometer = speed.game_object().add_component<Speedometer>();
    speedometer.label = ref_to(speed);
    speedometer.car = controls.thisCarController;

    root.add_component<DeviceControls>().steeringWheel = ref_to(wheel);
    auto& pause = root.add_component<DrivePause>();
    if (manager != nullptr) {
        pause.gameManager = ref_to(*manager);
    }
}

KB_REGISTER_COMPONENT(LevelHighView) {
    c.field("camera", &LevelHighView::camera).field("pivot", &LevelHighView::pivot);
}

}  // namespace kb
