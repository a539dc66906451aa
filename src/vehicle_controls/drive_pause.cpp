#include "vehicle_controls/drive_pause.h"

#include "engine/core/engine.h"
#include "engine/input/control_bindings.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "level_play/game_manager.h"

namespace kb {

namespace {

bool open(const Ref<GameObject>& panel) {
    return panel && panel->active_in_hierarchy();
}

}  // namespace

bool DrivePause::driving() const {
    const GameManager* manager = gameManager.get();
    return manager != nullptr && !open(manager->PausePanel) && !open(manager->CompletePanel) &&
           !open(manager->FailedPanel);
}

bool DrivePause::results_open() const {
    const GameManager* manager = gameManager.get();
    return manager != nullptr && !open(manager->PausePanel) &&
           (open(manager->CompletePanel) || open(manager->FailedPanel));
}

bool DrivePause::paused() const {
    const GameManager* manager = gameManager.get();
    return manager != nullptr && open(manager->PausePanel);
}

void DrivePause::update() {
    const Input* input = engine().system<Input>();
    if (input == nullptr || !gameManager) {
        return;
    }
    if (input->focus_lost()) {
        if (driving()) {
            gameManager->Pause();
        }
        return;
    }
    const GameSettings* settings = engine().system<GameSettings>();
    // A binding acts as it goes down; a trigger as it passes its press point.
    const bool pause_now = control_bindings(engine()).held(*input, DriveAction::Pause);
    const bool pause_pressed = pause_now && !pause_held_;
    pause_held_ = pause_now;
    if (settings != nullptr && settings->bindings_screen_open()) {
        return;  // the bindings screen over the pause panel takes the keys
    }
    // The pad's B button is Back on the panels; while driving it keeps its own binding.
    const bool pad_b = input->pad_button_down("b");
    if (results_open()) {
        // Back from the result of a level is the way the player came: the level list, as
        // its Levels button does.
        if (input->back_pressed() || pad_b) {
            gameManager->LoadLevels();
        }
        return;
    }
    const bool pad_back = paused() && pad_b;
    if (input->back_pressed() || pause_pressed || pad_back) {
        if (driving()) {
            gameManager->Pause();
        } else if (paused()) {
            gameManager->Resume();
        }
    }
}

KB_REGISTER_COMPONENT(DrivePause) {
    c.field("gameManager", &DrivePause::gameManager);
}

}  // namespace kb
