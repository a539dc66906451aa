#include "scenes/boot_scene.h"

#include "engine/core/engine.h"

namespace kb {

void build_boot_scene(Engine& engine) {
    // The boot component that opens the splash and the menu arrives with the front end;
    // until then the boot scene holds just its root object.
    engine.create_object("Boot");
}

}  // namespace kb
