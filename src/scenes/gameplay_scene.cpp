#include "scenes/gameplay_scene.h"

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/sun_light.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "level_play/check_obstacles.h"
#include "level_play/game_manager.h"
#include "level_play/instant_replay.h"
#include "level_play/pose_recorder.h"
#include "level_play/replay_camera.h"
#include "levels/level_library.h"
#include "levels/own_level_slot.h"
#include "scenes/ads_manager_object.h"
#include "screens/gameplay_controls.h"
#include "screens/gameplay_panels.h"
#include "vehicle_controls/reverse_gearing.h"
#include "world/car_equipment.h"
#include "world/car_models.h"
#include "world/layout_builder.h"
#include "world/scene_looks.h"

namespace kb {

namespace {

constexpr int kGameplayIndex = 2;
// Drive power of each of a car's four wheels (W).
constexpr float kWheelPower = 5000.0f;

}  // namespace

std::vector<GameObject*> build_gameplay_cars(Engine& engine,
                                             const std::optional<LevelLayout>& layout) {
    std::vector<GameObject*> cars;
    for (const CarModel& model : kCarModels) {
        CarSettings settings;
        settings.name = model.name;
        settings.mass = model.mass;
        settings.body_size = model.body;
        // Grippy road tyres: the full drive torque moves the car without spinning its wheels.
        settings.wheel.forward_friction.stiffness = 1.3f;
        // About 20 kW at the wheels: a tap of the pedal moves the car about its own length
        // at walking pace, a held pedal still reaches 30 km/h in a little over 2 s.
        settings.wheel.max_drive_power = kWheelPower;
        if (layout) {
            settings.position = layout->start_position;
            settings.yaw = layout->start_rotation.y;
        }
        TestCar car = build_test_car(engine, settings);
        car.root->add_component<CheckObstacles>();
        car.root->add_component<PoseRecorder>();
        car.root->add_component<InstantReplay>();
        auto& gearing = car.root->add_component<ReverseGearing>();
        gearing.forwardPower = kWheelPower;
        gearing.body = ref_to(*car.body);
        for (WheelCollider* wheel : car.wheels) {
            gearing.wheels.push_back(ref_to(*wheel));
        }
        add_car_model_look(*car.root, model, settings.ground_clearance);
        equip_car(*car.root);
        add_car_fittings_look(*car.root);
        cars.push_back(car.root);
    }
    // The showroom's first car unless the saved choice says otherwise.
    for (std::size_t i = 1; i < cars.size(); ++i) {
        cars[i]->set_active(false);
    }
    return cars;
}

namespace {

void build_camera(Engine& engine, const std::optional<LevelLayout>& layout) {
    GameObject& sun = engine.create_object("Sun");
    sun.transform().set_euler_angles({50.0f, 35.0f, 0.0f});
    sun.add_component<SunLight>();
    GameObject& camera = engine.create_object("MainCamera");
    camera.add_component<Camera>();
    const Vec3 start = layout ? layout->start_position : Vec3(0.0f);
    const Quat facing = quat_from_euler({0.0f, layout ? layout->start_rotation.y : 0.0f, 0.0f});
    camera.transform().set_position(start + facing * Vec3(0.0f, 4.5f, -9.0f));
    camera.transform().look_at(start + facing * Vec3(0.0f, 0.5f, 6.0f));
}

}  // namespace

void build_gameplay_scene(Engine& engine, const LevelSet& levels) {
    build_ads_manager(engine);
    GameObject& root = engine.create_object("GameManager");
    auto& manager = root.add_component<GameManager>();
    manager.audioo = ref_to(engine.create_object("audioo", &root)
                                .add_component<AudioSource>(make_clip("click", 0.08f)));
    manager.crash = ref_to(
        engine.create_object("crash", &root).add_component<AudioSource>(make_clip("crash", 0.7f)));
    manager.rateUsUrl = "https://store.example/apps/kerbside";
    manager.dravikGameUrl = "https://store.example/apps/dravik";
    manager.mollenGameUrl = "https://store.example/apps/mollen";

    const int current = MainMenu::CurrentLevel;
    // The player's own layout, when one is chosen, plays in a slot of its own.
    const bool own = !run_fields::OwnLevel.empty() && own_level_slot &&
                     own_level_slot->id == run_fields::OwnLevel;
    if (!own) {
        run_fields::OwnLevel.clear();
    }
    const std::optional<LevelLayout>& playing =
        own ? own_level_slot
            : ((current >= 1 && current <= kLevelCount) ? levels.layouts[current - 1]
                                                        : std::nullopt);

    GameObject& ground = engine.create_object("Ground");
    const Vec3 ground_size{400.0f, 1.0f, 400.0f};
    auto& floor = ground.add_component<BoxCollider>();
    floor.set_size(ground_size);
    floor.set_center({0.0f, -0.5f, 0.0f});
    add_ground_look(ground, {80.0f, 90.0f});

    std::vector<GameObject*> cars = build_gameplay_cars(engine, playing);
    for (GameObject* car : cars) {
        manager.Cars.push_back(car->ref());
    }
    build_camera(engine, playing);
    for (int level = 1; level <= kLevelCount; ++level) {
        manager.Levels.push_back(
            build_layout(engine, level, levels.layouts[level - 1], cars).ref());
    }
    if (own) {
        manager.OwnLayout = build_layout(engine, 0, own_level_slot, cars).ref();
    }
    build_gameplay_panels(engine, manager);
    GameObject& replay_banner = build_parked_banner(engine);
    // The instant replay's camera, off until a replay plays.
    GameObject& replay_camera = engine.create_object("ReplayCamera");
    replay_camera.add_component<Camera>().field_of_view = 50.0f;
    replay_camera.add_component<ReplayCamera>();
    replay_camera.set_active(false);
    build_gameplay_controls(engine, &manager, cars);
    // The driving screen makes way while a replay plays: the controls with their read-outs,
    // and the pause button.
    std::vector<Ref<GameObject>> driving_screen;
    for (const char* name : {"DrivingControls", "Pause"}) {
        if (GameObject* part = engine.find(name)) {
            driving_screen.push_back(part->ref());
        }
    }
    for (GameObject* car : cars) {
        auto* replay = car->get_component<InstantReplay>();
        replay->replayCamera = replay_camera.ref();
        replay->banner = replay_banner.ref();
        replay->drivingScreen = driving_screen;
    }
}

void register_gameplay_scene(Engine& engine) {
    // The layouts are read before the open scene is replaced, so a broken file leaves the
    // player where they were, with the reason in the log.
    auto levels = std::make_shared<LevelSet>();
    engine.scenes().register_scene(
        kGameplayIndex, "Gameplay", [levels](Engine& e) { build_gameplay_scene(e, *levels); },
        [levels] { *levels = load_levels(MainMenu::CurrentLevel); });
}

}  // namespace kb
