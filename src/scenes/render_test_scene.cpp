/*
 * Puts a car park together from literal positions, so repeated builds ask for the same objects.
 * Things are laid out along +z: the player's car at the origin, cones at 6 and 8, bays around 12
 * and the wall at 16.5. The camera looks along it from -7.5.
 */
#include "scenes/render_test_scene.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sun_light.h"
#include "world/car_body.h"
#include "world/props.h"

namespace kb {

void build_render_test_scene(Engine& engine) {
    GameObject& sun = engine.create_object("Sun");
    sun.transform().set_euler_angles({45.0f, 60.0f, 0.0f});
    sun.add_component<SunLight>();

    make_ground(engine, {40.0f, 50.0f});
    make_parking_bay(engine, "FinishBay", {0.0f, 0.0f, 12.0f}, 0.0f, {2.8f, 5.4f}, true);
    // x = 0 is left out for the finish bay; at 2.8 wide and 3 apart, neighbours keep a 0.2 gap.
    const float bays[] = {-6.0f, -3.0f, 3.0f, 6.0f};
    for (int i = 0; i < 4; ++i) {
        make_parking_bay(engine, "Bay" + std::to_string(i), {bays[i], 0.0f, 12.0f}, 0.0f,
                         {2.8f, 5.4f}, false);
    }
    make_standing_car(engine, "ParkedCar0", {-3.0f, 0.0f, 12.0f}, 0.0f, BodyStyle::Saloon,
                      palette::kParkedCar);
    make_standing_car(engine, "ParkedCar1", {3.0f, 0.0f, 12.2f}, 180.0f, BodyStyle::Estate,
                      0x5a7d9a);
    // Two pairs, 3.6 apart, form a lane towards the finish bay.
    const Vec3 cones[] = {{-1.8f, 0, 6.0f}, {1.8f, 0, 6.0f}, {-1.8f, 0, 8.0f}, {1.8f, 0, 8.0f}};
    int n = 0;
    for (const Vec3& p : cones) {
        make_cone(engine, "Cone" + std::to_string(n++), p);
    }
    make_wall(engine, "WallBack", {0.0f, 0.0f, 16.5f}, 0.0f, 16.0f);

    GameObject& player = make_standing_car(engine, "Player", {0.0f, 0.0f, 0.0f}, 0.0f,
                                           BodyStyle::Hatchback, palette::kPlayerCar);
    player.set_tag("Player");
    if (GameObject* brake = player.find_child("BrakeLight")) {
        brake->set_active(true);
    }

    GameObject& camera = engine.create_object("MainCamera");
    // Set before look_at, which aims from here: 2.8 down over 13.5 ahead, about 12 degrees.
    camera.transform().set_position({0.0f, 3.6f, -7.5f});
    camera.transform().look_at({0.0f, 0.8f, 6.0f});
    camera.add_component<Camera>();
}

}  // namespace kb
