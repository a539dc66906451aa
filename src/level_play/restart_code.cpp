/*
 * Reads the stored level number and switches the matching entry of Levels on and the others off,
 * again on each update while Check_Level is set. start() and Restore() set that flag; the pass
 * itself schedules T11 by name, and T11 clears it, which ends the repeats.
 */
#include "level_play/restart_code.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {

bool RestartCode::Cam = false;

void RestartCode::start() {
    Cam = true;
    Check_Level = true;
}

void RestartCode::update() {
    if (Check_Level) {
        restoring_pass();
    }
}

void RestartCode::Restore() {
    Check_Level = true;
    restoring_pass();
}

void RestartCode::restoring_pass() {
    const int k = engine().store().read("CLevel");
    // k indexes the list directly: 3 turns entry 3 on and the other assigned entries off, entry 0
    // included. Any number outside the range leaves the scene untouched.
    if (k >= 1 && k <= kLevels) {
        if (PlayerCar) {
            PlayerCar->set_active(true);
        }
        if (MainCam) {
            MainCam->set_active(true);
        }
        if (AudioSystem* audio = engine().system<AudioSystem>()) {
            audio->set_master_volume(1.0f);
        }
        for (i = 0; i < static_cast<int>(Levels.size()); ++i) {
            if (Levels[static_cast<std::size_t>(i)]) {
                Levels[static_cast<std::size_t>(i)]->set_active(i == k);
            }
        }
    }
    // Outside the range check, so the passes also end when no level is stored.
    invoke("T11", kRestoreSeconds);
}

KB_REGISTER_COMPONENT(RestartCode) {
    c.op("T11", &RestartCode::T11)
        .op("T1", &RestartCode::T1)
        .op("Restore", &RestartCode::Restore)
        .field("PlayerCar", &RestartCode::PlayerCar)
        .field("MainCam", &RestartCode::MainCam)
        .field("Levels", &RestartCode::Levels)
        .field("Check_Level", &RestartCode::Check_Level)
        .class_field("Cam", &RestartCode::Cam, false)
        .field("i", &RestartCode::i);
}

}  // namespace kb
