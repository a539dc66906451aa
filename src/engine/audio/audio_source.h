#pragma once
// A sound emitter on a scene object. play() starts its clip from the beginning (also when it
// is already playing); a clip that does not loop stops by itself at its end, the time
// counted on the loop's own clock (the time scale does not slow sound) and sped up by the
// pitch. A source set to play on awake starts whenever it comes alive; disabling or
// destroying it stops it.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace kb {

// Which of the mixer's gains a source plays under (besides the master gain).
enum class SoundGroup { Effects, Music };

class AudioSource : public Component {
    KB_COMPONENT(AudioSource)
  public:
    AudioSource() = default;
    explicit AudioSource(AudioClipPtr c) : clip(std::move(c)) {}

    AudioClipPtr clip;
    bool loop = false;
    bool play_on_awake = false;
    bool spatial = false;  // heard from the object's place in the world
    SoundGroup group = SoundGroup::Effects;

    float volume() const { return volume_; }
    void set_volume(float volume);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void set_pitch(float pitch);  // clamped to -3..3

    void play();
    void stop();
    bool is_playing() const { return playing_; }
    // Seconds into the clip.
    double play_position() const { return position_; }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // AudioSystem side: advances playback by `seconds` of the loop's clock; false when the
    // clip ended.
    bool advance(double seconds);
    std::uint64_t voice() const { return voice_; }

  private:
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool playing_ = false;
    bool warned_no_clip_ = false;
    double position_ = 0.0;
    std::uint64_t voice_ = 0;
};

}  // namespace kb
