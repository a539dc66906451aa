#include "scenes/boot_scene.h"

#include "engine/core/engine.h"

namespace kb {

namespace {

// Opens the level list a moment after launch. The full boot steps (frame-rate policy, the
// per-run keys, the splash) arrive with the front end.
class BootToMenu : public Component {
    KB_COMPONENT(BootToMenu)
  public:
    void start() override { invoke("OpenMenu", 0.1f); }
    void OpenMenu() { engine().scenes().load(1); }
};

}  // namespace

KB_REGISTER_COMPONENT(BootToMenu) {
    c.op("OpenMenu", &BootToMenu::OpenMenu);
}

void build_boot_scene(Engine& engine) {
    engine.create_object("Boot").add_component<BootToMenu>();
}

}  // namespace kb
