/*
 * Measures a clip from its interleaved samples: 88200 stereo samples at 44100 Hz last one second.
 */
#include "engine/audio/audio_clip.h"

namespace kb {

float AudioClip::length() const {
    if (!samples.empty() && sample_rate > 0 && channels > 0) {
        return static_cast<float>(samples.size()) / static_cast<float>(sample_rate * channels);
    }
    return length_seconds;
}

}  // namespace kb
