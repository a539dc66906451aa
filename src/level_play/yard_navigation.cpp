#include "level_play/yard_navigation.h"

#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {

void YardNavigation::Restart() {
    engine().time().set_time_scale(1.0f);
    engine().scenes().load(kScene);
}

void YardNavigation::ChooseLevel() {
    // With no level stored the restorer shows nothing and the chooser stays open.
    engine().store().write("CLevel", 0);
    Restart();
}

void YardNavigation::Menu() {
    engine().time().set_time_scale(1.0f);
    engine().scenes().load(kMenuIndex);
}

KB_REGISTER_COMPONENT(YardNavigation) {
    c.op("Restart", &YardNavigation::Restart)
        .op("ChooseLevel", &YardNavigation::ChooseLevel)
        .op("Menu", &YardNavigation::Menu);
}

}  // namespace kb
