#pragma once
// Where sound goes: the interface a sound device implements. The audio model (AudioSystem)
// decides what plays, for how long and how loud; the output only turns that into sound.
// Every call comes from the main thread. A voice is one playing audio source, named by an id
// that the model gives it when it starts; one-shots are fire and forget.
#include <cstdint>

#include "engine/core/math_types.h"

namespace kb {

struct AudioClip;

using VoiceId = std::uint64_t;

struct VoiceParams {
    float gain = 1.0f;   // 0..1, before the master volume
    float pitch = 1.0f;  // playback speed factor
    bool loop = false;
    bool spatial = false;  // placed in the world at `position`, else heard flat
    Vec3 position{0.0f};
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Starts `clip` from its beginning as voice `id`.
    virtual void start_voice(VoiceId id, const AudioClip& clip, const VoiceParams& params) = 0;
    // New gain, pitch, loop or position for a playing voice.
    virtual void update_voice(VoiceId id, const VoiceParams& params) = 0;
    virtual void stop_voice(VoiceId id) = 0;
    // Plays `clip` once at a world point.
    virtual void play_one_shot(const AudioClip& clip, Vec3 position, float gain) = 0;
    // The listener's master volume, 0..1, applied over every voice and one-shot.
    virtual void set_master_gain(float gain) = 0;
    virtual void set_listener(Vec3 position, Quat rotation) = 0;
    // Once per frame, after the model's updates.
    virtual void end_frame() {}
};

// No sound at all: headless runs and machines without a sound device.
class NullAudioOutput : public AudioOutput {
  public:
    void start_voice(VoiceId, const AudioClip&, const VoiceParams&) override {}
    void update_voice(VoiceId, const VoiceParams&) override {}
    void stop_voice(VoiceId) override {}
    void play_one_shot(const AudioClip&, Vec3, float) override {}
    void set_master_gain(float) override {}
    void set_listener(Vec3, Quat) override {}
};

}  // namespace kb
