#include "scenes/boot_scene.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "front_end/loading_assets.h"

namespace kb {

void build_boot_scene(Engine& engine) {
    engine.create_object("Boot").add_component<LoadingAssets>();
    // A plain view for the tenth of a second before the splash.
    engine.create_object("MainCamera").add_component<Camera>();
}

}  // namespace kb
