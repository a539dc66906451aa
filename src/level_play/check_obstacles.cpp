#include "level_play/check_obstacles.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/vehicle.h"
#include "level_play/check_barrier.h"
#include "level_play/game_manager.h"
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
    invoke("fail", 2.0f);
}

void CheckObstacles::fail() {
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
