#include "level_play/level_complete.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "game_state/run_fields.h"
#include "level_play/game_manager.h"
#include "level_play/park_stars.h"
#include "level_play/vehicle_hold.h"

namespace kb {

void LevelComplete::start() {
    gameController = find_first_ref<GameManager>(engine());
    controler = find_first_ref<Vehicle>(engine());
    started_ = engine().time().time();
}

void LevelComplete::fixed_update() {
    Vehicle* vehicle = controler.get();
    if (vehicle == nullptr || judge_.parked()) {
        return;
    }
    GameObject& car = vehicle->game_object();
    const BoxCollider* box = car.get_component<BoxCollider>();
    RigidBody* body = vehicle->find_rigid_body();
    if (box == nullptr || body == nullptr) {
        return;
    }
    // The body box's ground corners, seen from the bay: one matrix from the car's frame to
    // the bay's, made once a step.
    const Transform& car_t = car.transform();
    const Mat4 to_bay = glm::inverse(transform().world_matrix()) * car_t.world_matrix();
    const Vec3 c = box->center();
    const Vec3 h = box->size() * 0.5f;
    BayCorners corners;
    const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const Vec4 local = to_bay * Vec4(c + Vec3(signs[i].x * h.x, 0.0f, signs[i].y * h.z), 1.0f);
        corners[i] = {local.x, local.z};
    }
    const bool inside = wholly_inside(corners, bay_size, judge_.rule());
    const float speed_kmh = glm::length(body->velocity()) * 3.6f;
    if (!judge_.step(inside, speed_kmh, body->is_kinematic(), engine().time().fixed_delta_time())) {
        return;
    }

    const Vec3 centre(to_bay * Vec4(c, 1.0f));
    const Vec3 heading(to_bay * Vec4(0.0f, 0.0f, 1.0f, 0.0f));
    float angle = std::fabs(glm::degrees(std::atan2(heading.x, heading.z)));
    if (angle > 90.0f) {
        angle = 180.0f - angle;  // reversed in: the car's length still lies along the bay
    }
    result_ = {true, centre.x, centre.z, angle, engine().time().time() - started_};
    freeze_vehicle(controler, true);
    if (endCam) {
        endCam->set_active(true);
    }
    invoke("complete", 4.0f);
}

void LevelComplete::update() {
    if (holding_) {
        release_when_shown();
    }
}

int LevelComplete::stars() const {
    return park_stars(result_, par_s);
}

void LevelComplete::complete() {
    // The autopilot's demonstration pays nothing and keeps no stars.
    if (gameController && !run_fields::demo) {
        gameController->record_finish(result_, stars(), par_s);
        gameController->LevelCompleted();
    }
    holding_ = true;
    release_when_shown();
}

void LevelComplete::release_when_shown() {
    // While the finish's save is still on its way to a slow disk the completion panel waits
    // for it, and the car stays held under the finish camera (frames keep running), so that
    // the player cannot drive on in the meantime.
    if (gameController && !gameController->finish_ready()) {
        return;
    }
    holding_ = false;
    freeze_vehicle(controler, false);
    if (endCam) {
        endCam->set_active(false);
    }
}

KB_REGISTER_COMPONENT(LevelComplete) {
    c.op("complete", &LevelComplete::complete)
        .field("gameController", &LevelComplete::gameController)
        .field("controler", &LevelComplete::controler)
        .field("endCam", &LevelComplete::endCam);
}

}  // namespace kb
