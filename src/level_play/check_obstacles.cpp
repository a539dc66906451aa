#include "level_play/check_obstacles.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/vehicle.h"
#include "game_state/run_fields.h"
#include "level_play/check_barrier.h"
#include "level_play/game_manager.h"
#include "level_play/instant_replay.h"
#include "level_play/vehicle_hold.h"

namespace kb {

void CheckObstacles::start() {
    gameController = find_first_ref<GameManager>(engine());
    controler = find_first_ref<Vehicle>(engine());
}

void CheckObstacles::on_collision_enter(const Collision& collision) {
    if (collision.other_object == nullptr || !collision.other_object->compare_tag("Barrier")) {
        return;
    }
    InstantReplay* replay = game_object().get_component<InstantReplay>();
    // The replay moves the held car along its way in again: what it touches then is not a
    // new contact.
    if (replay != nullptr && replay->moving_car()) {
        return;
    }
    freeze_vehicle(controler, true);
    if (run_fields::demo) {
        // The autopilot's demonstration: the car stops, and neither the level manager nor
        // the store hears of it.
        return;
    }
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
    if (replay != nullptr && !replay_started_) {
        replay_started_ = replay->play(collision.other_object, true);
    }
    invoke("fail", 2.0f);
}

void CheckObstacles::fail() {
    if (InstantReplay* replay = game_object().get_component<InstantReplay>()) {
        replay->Skip();
    }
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
