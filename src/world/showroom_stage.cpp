#include "world/showroom_stage.h"

#include "cameras/round_cam.h"
#include "engine/core/engine.h"
#include "engine/physics/car_builder.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sun_light.h"
#include "world/car_models.h"
#include "world/places/place_scenery.h"
#include "world/props.h"
#include "world/scene_looks.h"

namespace kb {

namespace {

constexpr float kTurntableHeight = 0.16f;
constexpr float kTurntableDiameter = 6.4f;
constexpr float kFocusHeight = 0.55f;

}  // namespace

ShowroomStage build_showroom_stage(Engine& engine, float turn_speed) {
    ShowroomStage stage;
    GameObject& ground = make_ground(engine, {36.0f, 36.0f});
    GameObject& sun = engine.create_object("Sun");
    sun.transform().set_euler_angles({50.0f, 200.0f, 0.0f});
    sun.add_component<SunLight>();
    // The showroom stands on a city street: pavements, shop fronts and lamps round its lot.
    LevelZone lot;
    lot.size = {36.0f, 1.0f, 36.0f};
    build_place_scenery(engine, ground, Place::CityStreet, lot, nullptr, {});

    GameObject& table = engine.create_object("Turntable");
    add_part(engine, table, "Plinth", Mesh::cylinder(), matte_material(0x3a3f46),
             {0, 0.5f * kTurntableHeight, 0},
             {kTurntableDiameter, kTurntableHeight, kTurntableDiameter});
    Material top = matte_material(0x8c939c);
    top.specular = 0.3f;
    add_part(engine, table, "Top", Mesh::cylinder(), top, {0, kTurntableHeight, 0},
             {kTurntableDiameter - 0.3f, 0.02f, kTurntableDiameter - 0.3f});
    Material ring = Material::colored(rgb_hex(palette::kFinish));
    ring.emission = {0.25f, 0.2f, 0.05f};
    add_part(engine, table, "Ring", Mesh::cylinder(), ring, {0, 0.5f * kTurntableHeight, 0},
             {kTurntableDiameter + 0.12f, 0.06f, kTurntableDiameter + 0.12f});
    GameObject& deck = engine.create_object("Deck", &table);
    deck.transform().set_local_position({0, kTurntableHeight + 0.01f, 0});
    stage.turntable = &deck;

    // The camera looks at a point a little above the deck: the car stands in the middle of
    // the screen, its roof clear of the titles over it and its wheels above the menu's
    // buttons.
    GameObject& focus = engine.create_object("ShowroomTarget");
    focus.transform().set_position({0.0f, kFocusHeight, 0.0f});

    GameObject& camera = engine.create_object("MainCamera");
    camera.add_component<Camera>().field_of_view = 45.0f;
    // Pitched down a little, looking at the car's front three-quarter.
    camera.transform().set_euler_angles({14.0f, 215.0f, 0.0f});
    auto& orbit = camera.add_component<roundCam>();
    orbit.target = focus.ref();
    orbit.distance = 8.0f;
    orbit.yMinLimit = 3.0f;
    orbit.yMaxLimit = 50.0f;
    orbit.rotationSpeed = turn_speed;
    stage.camera = &camera;
    return stage;
}

GameObject& build_display_car(Engine& engine, const CarModel& model, GameObject& parent) {
    GameObject& car = engine.create_object(model.name, &parent);
    CarSettings settings;
    settings.mass = model.mass;
    settings.body_size = model.body;
    add_car_model_look(car, model, settings.ground_clearance);
    // Tyres where the physics car's wheels stand on the ground.
    const float mount = settings.wheel.radius;
    const float x = 0.5f * settings.track;
    const float z = 0.5f * settings.wheelbase;
    struct Corner {
        const char* name;
        Vec3 position;
    };
    for (const Corner& c :
         {Corner{"WheelMeshFL", {-x, mount, z}}, Corner{"WheelMeshFR", {x, mount, z}},
          Corner{"WheelMeshRL", {-x, mount, -z}}, Corner{"WheelMeshRR", {x, mount, -z}}}) {
        engine.create_object(c.name, &car).transform().set_local_position(c.position);
    }
    add_car_fittings_look(car);
    return car;
}

}  // namespace kb
