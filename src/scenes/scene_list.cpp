#include "scenes/scene_list.h"

#include "engine/core/engine.h"
#include "scenes/boot_scene.h"

namespace kb {

void register_scenes(Engine& engine) {
    engine.scenes().register_scene(0, "Boot", build_boot_scene);
}

}  // namespace kb
