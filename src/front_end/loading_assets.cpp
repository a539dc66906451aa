/*
 * Prepares engine settings and store keys at boot, then hands over to the splash scene through a
 * delayed call by name.
 */
#include "front_end/loading_assets.h"

#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {

void LoadingAssets::start() {
    if (auto* app = engine().system<AppServices>()) {
        app->set_vsync_count(0);
        app->set_target_frame_rate(60);
    }
    engine().time().set_time_scale(1.0f);
    Store& store = engine().store();
    store.write("CLevel", 0);
    store.write("Levels", 0);
    store.write("Main", 1);
    store.write("Restart1", 0);
    // Arms the token that the first SoundNotDestroy to wake takes by writing 0.
    store.write("Check_Sound", 1);
    invoke("T1", 0.1f);
}

void LoadingAssets::T1() {
    engine().scenes().load(kSplashScene);
}

KB_REGISTER_COMPONENT(LoadingAssets) {
    c.op("T1", &LoadingAssets::T1);
}

}  // namespace kb
