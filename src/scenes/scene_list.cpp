#include "scenes/scene_list.h"

#include "engine/core/engine.h"
#include "scenes/boot_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/practice_yard_scene.h"
#include "scenes/stand_in_menu.h"

namespace kb {

void register_scenes(Engine& engine) {
    engine.scenes().register_scene(0, "Boot", build_boot_scene);
    engine.scenes().register_scene(1, "Menu", build_stand_in_menu_scene);
    register_gameplay_scene(engine);
    register_practice_yard_scene(engine);
}

}  // namespace kb
