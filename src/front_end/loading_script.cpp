/*
 * Waits kSplashSeconds through a delayed call by name, then loads the menu scene by its index.
 */
#include "front_end/loading_script.h"

#include "engine/core/engine.h"

namespace kb {

namespace {
constexpr int kMenuScene = 1;
}

void LoadingScript::start() {
    invoke("Loading", kSplashSeconds);
}

void LoadingScript::Loading() {
    engine().scenes().load(kMenuScene);
}

KB_REGISTER_COMPONENT(LoadingScript) {
    c.op("Loading", &LoadingScript::Loading);
}

}  // namespace kb
