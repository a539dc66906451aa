#pragma once
// Where the player hears from: the first live listener's object (normally the camera) is
// the listener's place in the world. The master volume is on the AudioSystem.
#include "engine/core/component.h"

namespace kb {

class AudioListener : public Component {
    KB_COMPONENT(AudioListener)
};

}  // namespace kb
