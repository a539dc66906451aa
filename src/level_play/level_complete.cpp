#include "level_play/level_complete.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle.h"
#include "level_play/game_manager.h"
#include "level_play/vehicle_hold.h"

namespace kb {

void LevelComplete::start() {
    gameController = find_first_ref<GameManager>(engine());
    controler = find_first_ref<Vehicle>(engine());
}

void LevelComplete::on_trigger_enter(Collider& other) {
    if (!other.game_object().compare_tag("Player")) {
        return;
    }
    // A second "Player" collider, or driving out and back in, must not pay the level twice.
    if (reached_) {
        return;
    }
    reached_ = true;
    freeze_vehicle(controler, true);
    if (endCam) {
        endCam->set_active(true);
    }
    invoke("complete", 4.0f);
}

void LevelComplete::complete() {
    freeze_vehicle(controler, false);
    if (gameController) {
        gameController->LevelCompleted();
    }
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
