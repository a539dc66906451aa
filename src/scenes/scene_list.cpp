#include "scenes/scene_list.h"

#include "engine/core/engine.h"
#include "scenes/boot_scene.h"
#include "scenes/editor_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/practice_yard_scene.h"
#include "scenes/splash_scene.h"

namespace kb {

namespace {
// The splash is opened by its name; its build index plays no part.
constexpr int kSplashIndex = 10;
}  // namespace

void register_scenes(Engine& engine) {
    engine.scenes().register_scene(0, "Boot", build_boot_scene);
    engine.scenes().register_scene(1, "Menu", build_menu_scene);
    engine.scenes().register_scene(kSplashIndex, "Scene01", build_splash_scene);
    register_gameplay_scene(engine);
    register_practice_yard_scene(engine);
    engine.scenes().register_scene(kEditorSceneIndex, "Editor", build_editor_scene);
}

}  // namespace kb
