#include "level_play/yard_navigation.h"

#include "engine/core/engine.h"
#include "engine/input/control_bindings.h"
#include "engine/input/input.h"
#include "engine/settings/game_settings.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace kb {

namespace {

// The back action presses the chooser's back button with a pointer id of its own.
constexpr int kBackPointer = -3;

bool open(const Ref<GameObject>& panel) {
    return panel && panel->active_in_hierarchy();
}

}  // namespace

std::string YardNavigation::plate_text(int level) {
    if (level >= 1 && level <= kLevels) {
        return "Level " + std::to_string(level);
    }
    return "Practice";
}

bool YardNavigation::driving() const {
    return open(PlayerCar) && !open(Pannel) && !open(LoadingPannel) && !open(PausePanel);
}

bool YardNavigation::paused() const {
    return open(PausePanel);
}

bool YardNavigation::choosing() const {
    return open(Pannel) && !open(LoadingPannel) && !open(PausePanel);
}

void YardNavigation::show_level() {
    // The chooser stores its level a second after its button, with the scene open: the plate
    // follows the store rather than reading it once at the scene's start.
    const int level = engine().store().read("CLevel");
    if (level != shown_level_ && levelText) {
        levelText->set_text(plate_text(level));
        shown_level_ = level;
    }
}

void YardNavigation::update() {
    show_level();
    const Input* input = engine().system<Input>();
    if (input == nullptr) {
        return;
    }
    if (input->focus_lost()) {
        if (driving()) {
            Pause();
        }
        return;
    }
    // The binding acts as it goes down, as in the gameplay scene.
    const bool pause_now = control_bindings(engine()).held(*input, DriveAction::Pause);
    const bool pause_pressed = pause_now && !pause_held_;
    pause_held_ = pause_now;
    const GameSettings* settings = engine().system<GameSettings>();
    if (settings != nullptr && settings->bindings_screen_open()) {
        return;
    }
    // On the chooser, Back is its back button, pressed as a click would press it.
    if (choosing() && (input->back_pressed() || input->pad_button_down("b"))) {
        if (Button* back = chooserBack.get(); back != nullptr && back->press(kBackPointer)) {
            back->release(true);
        }
        return;
    }
    // The pad's B button is Back on the pause panel; while driving it keeps its own binding.
    const bool pad_back = paused() && input->pad_button_down("b");
    if (input->back_pressed() || pause_pressed || pad_back) {
        if (driving()) {
            Pause();
        } else if (paused()) {
            Resume();
        }
    }
}

void YardNavigation::Pause() {
    if (!PausePanel) {
        return;
    }
    PausePanel->set_active(true);
    engine().time().set_time_scale(0.0f);
}

void YardNavigation::Resume() {
    engine().time().set_time_scale(1.0f);
    if (PausePanel) {
        PausePanel->set_active(false);
    }
}

void YardNavigation::Restart() {
    engine().time().set_time_scale(1.0f);
    engine().scenes().load(kScene);
}

void YardNavigation::ChooseLevel() {
    // With no level stored the restorer shows nothing and the chooser stays open.
    engine().store().write("CLevel", 0);
    Restart();
}

void YardNavigation::Menu() {
    engine().time().set_time_scale(1.0f);
    engine().scenes().load(kMenuIndex);
}

KB_REGISTER_COMPONENT(YardNavigation) {
    c.field("PlayerCar", &YardNavigation::PlayerCar)
        .field("Pannel", &YardNavigation::Pannel)
        .field("LoadingPannel", &YardNavigation::LoadingPannel)
        .field("PausePanel", &YardNavigation::PausePanel)
        .field("levelText", &YardNavigation::levelText)
        .field("chooserBack", &YardNavigation::chooserBack)
        .op("Restart", &YardNavigation::Restart)
        .op("ChooseLevel", &YardNavigation::ChooseLevel)
        .op("Menu", &YardNavigation::Menu)
        .op("Pause", &YardNavigation::Pause)
        .op("Resume", &YardNavigation::Resume);
}

}  // namespace kb
