/*
 * Takes the token and clears it within one awake(), so the next copy to wake already reads 0.
 */
#include "front_end/sound_not_destroy.h"

#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {

void SoundNotDestroy::awake() {
    Store& store = engine().store();
    if (store.read("Check_Sound") == 1) {
        game_object().set_keep_across_loads(true);
        store.write("Check_Sound", 0);
    }
}

KB_REGISTER_COMPONENT(SoundNotDestroy) {}

}  // namespace kb
