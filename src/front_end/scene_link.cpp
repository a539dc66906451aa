/*
 * Plays the click, checks that the named scene exists, and then restores normal time and loads it.
 */
#include "front_end/scene_link.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

void SceneLink::Open() {
    if (click) {
        click->play();
    }
    if (!engine().scenes().has_scene(sceneName)) {
        log_info("No scene named '" + sceneName + "' to open");
        return;
    }
    // Comes after the check, so a press that opens nothing leaves the clock alone.
    engine().time().set_time_scale(1.0f);
    engine().scenes().load(sceneName);
}

KB_REGISTER_COMPONENT(SceneLink) {
    c.op("Open", &SceneLink::Open).field("sceneName", &SceneLink::sceneName);
}

}  // namespace kb
