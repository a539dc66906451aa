/*
 * Writes a saved key when a collider tagged Player enters, except during a demo run; entering
 * again just stores the same 1.
 */
#include "level_play/player_pref1.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/store/store.h"
#include "game_state/run_fields.h"

namespace kb {

void PlayerPref1::on_trigger_enter(Collider& other) {
    // The autopilot's demonstration opens nothing.
    if (other.game_object().compare_tag("Player") && !run_fields::demo) {
        engine().store().write(Key, 1);
    }
}

KB_REGISTER_COMPONENT(PlayerPref1) {
    c.field("Key", &PlayerPref1::Key);
}

}  // namespace kb
