#include "level_play/check_obstacles.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "level_play/check_barrier.h"
#include "level_play/game_manager.h"
#include "level_play/vehicle_hold.h"

namespace kb {

Ref<GameObject> CheckObstacles::replayBanner;

void CheckObstacles::start() {
    gameController = find_first_ref<GameManager>(engine());
    controler = find_first_ref<Vehicle>(engine());
}

void CheckObstacles::fixed_update() {
    const Vehicle* vehicle = controler.get();
    const RigidBody* body = vehicle != nullptr ? vehicle->find_rigid_body() : nullptr;
    if (replaying_ || body == nullptr || body->is_kinematic()) {
        return;
    }
    const Transform& t = vehicle->game_object().transform();
    const auto keep =
        static_cast<std::size_t>(std::lround(kReplaySeconds / engine().time().fixed_delta_time()));
    if (poses_.size() >= keep) {
        poses_.erase(poses_.begin());
    }
    poses_.push_back({t.position(), t.rotation()});
}

void CheckObstacles::update() {
    if (!replaying_) {
        return;
    }
    const Input* input = engine().system<Input>();
    const bool tapped =
        input != nullptr &&
        (input->key_down("space") || input->key_down("return") ||
         std::any_of(input->touches().begin(), input->touches().end(),
                     [](const Touch& touch) { return touch.phase == TouchPhase::Began; }));
    replay_time_ += engine().time().delta_time();
    if (tapped || replay_.empty() || replay_time_ >= kReplaySeconds) {
        end_replay();
        return;
    }
    // The recorded steps, spread over the replay so that it ends on the contact.
    const float at = replay_time_ / kReplaySeconds * static_cast<float>(replay_.size());
    show(replay_[std::min(replay_.size() - 1, static_cast<std::size_t>(at))]);
}

void CheckObstacles::show(const Pose& pose) {
    if (Vehicle* vehicle = controler.get()) {
        Transform& t = vehicle->game_object().transform();
        t.set_position(pose.position);
        t.set_rotation(pose.rotation);
    }
}

void CheckObstacles::end_replay() {
    if (replaying_) {
        replaying_ = false;
        show(contact_);
        if (replayBanner) {
            replayBanner->set_active(false);
        }
    }
}

void CheckObstacles::on_collision_enter(const Collision& collision) {
    if (collision.other_object == nullptr || !collision.other_object->compare_tag("Barrier")) {
        return;
    }
    // The replay moves the held car along its way in again: what it touches then is not a
    // new contact.
    if (replaying_) {
        return;
    }
    freeze_vehicle(controler, true);
    // The first barrier touched is the one the failure panel names.
    if (gameController && gameController->touched.empty()) {
        const CheckBarrier* barrier = collision.other_object->get_component<CheckBarrier>();
        gameController->touched =
            barrier != nullptr && !barrier->what.empty() ? barrier->what : "something";
    }
    if (gameController && gameController->crash) {
        gameController->crash->play();
    }
    // The first contact starts the replay; a later one does not restart it.
    if (Vehicle* vehicle = controler.get();
        vehicle != nullptr && !poses_.empty() && !started_replay_) {
        const Transform& t = vehicle->game_object().transform();
        contact_ = {t.position(), t.rotation()};
        replay_ = poses_;
        replay_time_ = 0.0f;
        replaying_ = true;
        started_replay_ = true;
        if (replayBanner) {
            replayBanner->set_active(true);
        }
    }
    invoke("fail", 2.0f);
}

void CheckObstacles::fail() {
    end_replay();
    if (gameController) {
        gameController->LevelFailed();
    }
}

KB_REGISTER_COMPONENT(CheckObstacles) {
    c.op("fail", &CheckObstacles::fail)
        .field("gameController", &CheckObstacles::gameController)
        .field("controler", &CheckObstacles::controler);
}

}  // namespace kb
