#include "world/car_equipment.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle_controls/car_controller.h"

namespace kb {

namespace {

// The length of the engine loop and of one beep with its pause.
constexpr float kEngineLoopSeconds = 2.0f;
constexpr float kBeepSeconds = 0.9f;
// The chase camera looks at a point this high above the car's ground point.
constexpr float kCameraPivotHeight = 1.0f;

GameObject& make_child(GameObject& parent, const char* name, Vec3 at) {
    GameObject& o = parent.engine().create_object(name, &parent);
    o.transform().set_local_position(at);
    return o;
}

// The centre of a wheel at rest, under the wheel's suspension mount.
Vec3 wheel_centre(const WheelCollider& wheel) {
    const Vec3 mount = wheel.game_object().transform().local_position();
    return {mount.x, wheel.radius, mount.z};
}

// A pair of lamps at the back of the body, `inset` in from its sides; off until lit.
GameObject& make_lamps(GameObject& car, const char* group, const char* left, const char* right,
                       const Vec3& body, float floor, float inset, float height) {
    GameObject& lamps = make_child(car, group, {0.0f, 0.0f, 0.0f});
    const float x = 0.5f * body.x - inset;
    const float y = floor + height * body.y;
    const float z = -0.5f * body.z - 0.02f;
    make_child(lamps, left, {-x, y, z}).set_active(false);
    make_child(lamps, right, {x, y, z}).set_active(false);
    return lamps;
}

}  // namespace

CarController& equip_car(GameObject& car) {
    auto& controller = car.add_component<CarController>();
    if (RigidBody* body = car.get_component<RigidBody>()) {
        controller.thisrb = ref_to(*body);
    }

    const Vehicle* vehicle = car.get_component<Vehicle>();
    WheelCollider* fl = vehicle != nullptr ? vehicle->wheel(WheelSlot::FrontLeft) : nullptr;
    WheelCollider* fr = vehicle != nullptr ? vehicle->wheel(WheelSlot::FrontRight) : nullptr;
    WheelCollider* rl = vehicle != nullptr ? vehicle->wheel(WheelSlot::RearLeft) : nullptr;
    WheelCollider* rr = vehicle != nullptr ? vehicle->wheel(WheelSlot::RearRight) : nullptr;
    if (fl != nullptr && fr != nullptr && rl != nullptr && rr != nullptr) {
        controller.frontWheel = ref_to(*fl);
        controller.frontWheel2 = ref_to(*fr);
        controller.rearWheel = ref_to(*rl);
        controller.rearWheel2 = ref_to(*rr);
        GameObject& pivot_left = make_child(car, "WheelPivotFL", wheel_centre(*fl));
        GameObject& pivot_right = make_child(car, "WheelPivotFR", wheel_centre(*fr));
        controller.flParent = pivot_left.ref();
        controller.frParent = pivot_right.ref();
        controller.wheelLeft = make_child(pivot_left, "WheelMeshFL", Vec3(0.0f)).ref();
        controller.wheelRight = make_child(pivot_right, "WheelMeshFR", Vec3(0.0f)).ref();
        controller.wheelBackLeft = make_child(car, "WheelMeshRL", wheel_centre(*rl)).ref();
        controller.WheelBackRight = make_child(car, "WheelMeshRR", wheel_centre(*rr)).ref();
    }

    const BoxCollider* box = car.get_component<BoxCollider>();
    const Vec3 body = box != nullptr ? box->size() : Vec3(1.8f, 1.1f, 4.3f);
    const float floor = box != nullptr ? box->center().y - 0.5f * body.y : 0.2f;
    GameObject& brake = make_lamps(car, "BrakeLights", "BrakeLightLeft", "BrakeLightRight", body,
                                   floor, 0.2f, 0.7f);
    controller.brakeLight01 = brake.children()[0]->ref();
    controller.brakeLight02 = brake.children()[1]->ref();
    GameObject& reverse = make_lamps(car, "ReverseLights", "ReverseLightLeft", "ReverseLightRight",
                                     body, floor, 0.45f, 0.45f);
    controller.revereLight01 = reverse.children()[0]->ref();
    controller.reverseLight02 = reverse.children()[1]->ref();

    // The engine runs from the moment the car is on the road; the car sets its pitch. The
    // source is set up before its object comes alive, so that it starts then.
    GameObject& engine_object = make_child(car, "EngineSound", {0.0f, 0.6f, 0.5f * body.z - 0.8f});
    engine_object.set_active(false);
    auto& engine_sound =
        engine_object.add_component<AudioSource>(make_clip("engine", kEngineLoopSeconds));
    engine_sound.loop = true;
    engine_sound.play_on_awake = true;
    engine_sound.spatial = true;
    engine_object.set_active(true);
    controller.engineSound = ref_to(engine_sound);
    // One beep and its pause; the car plays it again each time it ends while in reverse.
    auto& beep = make_child(car, "ReverseBeep", {0.0f, 0.6f, -0.5f * body.z})
                     .add_component<AudioSource>(make_clip("reverse_beep", kBeepSeconds));
    beep.spatial = true;
    controller.reverseBeep = ref_to(beep);

    make_child(car, "CameraPivot", {0.0f, kCameraPivotHeight, 0.0f});
    return controller;
}

}  // namespace kb
