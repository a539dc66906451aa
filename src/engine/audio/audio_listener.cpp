/*
 * Registers the listener component without fields; AudioSystem reads its object's transform when
 * rendering.
 */
#include "engine/audio/audio_listener.h"

namespace kb {

KB_REGISTER_COMPONENT(AudioListener) {}

}  // namespace kb
