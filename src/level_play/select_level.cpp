/*
 * Handles a level choice in two steps joined by a delayed call made by name. level() covers the
 * wait with the loading overlay and schedules the matching "Le" operation; le() then stores the
 * number, switches the scene's objects and calls the restorer. The number passes to the restorer
 * through the store, not as an argument.
 */
#include "level_play/select_level.h"

#include <string>
#include <utility>

#include "engine/analytics/analytics.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "level_play/restart_code.h"

namespace kb {

bool SelectLevel::OnlyOnce1 = false;

namespace {

void set_active(const Ref<GameObject>& object, bool on) {
    if (object) {
        object->set_active(on);
    }
}

}  // namespace

void SelectLevel::start() {
    count = 0;
    OnlyOnce = true;
    OnlyOnce1 = true;
}

void SelectLevel::click() {
    // A stored "Sound" of 0 means the click is heard; any other value silences it.
    if (engine().store().read("Sound") == 0 && Click) {
        play_clip_at_point(engine(), Click, transform().position());
    }
}

void SelectLevel::level(int n) {
    Store& store = engine().store();
    // The level of the previous choice, not n: n is stored a second from now.
    if (Analytics* analytics = engine().system<Analytics>()) {
        analytics->custom_event("level_start", {{"level_index", store.read("CLevel")}});
    }
    click();
    store.write("Restart1", 0);
    set_active(LoadingPannel, true);
    // The step is found by its registered name, 7 giving "Le7", so n must be 1 to 15.
    invoke("Le" + std::to_string(n), kLoadingSeconds);
    set_active(Pannel, false);
}

void SelectLevel::le(int n) {
    // Must come before Restore(), which reads "CLevel" back within the same call.
    engine().store().write("CLevel", n);
    set_active(MainCamera, true);
    set_active(PlayerCar, true);
    set_active(Pannel, false);
    set_active(LoadingPannel, false);
    if (restorer) {
        restorer->Restore();
    }
}

void SelectLevel::Back() {
    click();
    Store& store = engine().store();
    // Back only writes to the store; it loads no scene and closes no panel itself.
    store.write("CLevel", 0);
    store.write("Main", 1);
    store.write("Levels", 0);
}

// The sequence counts from 0 to 14, hence I + 1. The "Le" names must stay as level() builds them.
KB_REGISTER_COMPONENT(SelectLevel) {
    // Level1 ... Level15 and Le1 ... Le15 differ only in their level number.
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (c.op("Level" + std::to_string(I + 1), &SelectLevel::Level<I + 1>), ...);
        (c.op("Le" + std::to_string(I + 1), &SelectLevel::Le<I + 1>), ...);
    }
    (std::make_integer_sequence<int, SelectLevel::kLevels>{});
    c.field("PlayerCar", &SelectLevel::PlayerCar)
        .field("MainCamera", &SelectLevel::MainCamera)
        .field("LoadingPannel", &SelectLevel::LoadingPannel)
        .field("Pannel", &SelectLevel::Pannel)
        .field("count", &SelectLevel::count)
        .class_field("OnlyOnce1", &SelectLevel::OnlyOnce1, false)
        .field("OnlyOnce", &SelectLevel::OnlyOnce)
        .field("Click", [](const SelectLevel& s) { return s.Click ? s.Click->name : "null"; })
        .op("Back", &SelectLevel::Back);
}

}  // namespace kb
