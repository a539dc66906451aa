#pragma once
// The audio model: which sources play, one-shots at world points, the listener's master
// volume, and a record of what started playing (tests and scripts read it: the latest
// kRecordLimit starts in full, and how often each clip has played since the start). The
// sound itself goes to an AudioOutput: a real device, or nothing when headless.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/engine_system.h"
#include "engine/core/math_types.h"

namespace kb {

class AudioSource;
class Engine;

struct PlayRecord {
    std::string clip;
    double time = 0.0;   // seconds of the loop's clock (unscaled) when it started
    long frame = 0;      // the engine frame it started in
    std::string source;  // the object of the audio source; empty for a one-shot
    bool one_shot = false;
    Vec3 position{0.0f};  // one-shots: the world point
    float volume = 1.0f;
};

class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output = nullptr);
    ~AudioSystem() override;

    // Replaces the sound output (the sound device is opened after the engine exists).
    void set_output(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }

    // Plays `clip` once at a world point at `volume` (0..1).
    void play_clip_at_point(const AudioClipPtr& clip, Vec3 position, float volume = 1.0f);

    // The player's mixer: a gain over everything, one over the music sources and one over
    // every other sound (one-shots included), each 0..1. They sit under the sources' own
    // volumes and the listener's master volume, which the game sets for itself.
    struct MixerGains {
        float master = 1.0f;
        float music = 1.0f;
        float effects = 1.0f;
        bool operator==(const MixerGains&) const = default;
    };
    void set_mixer(const MixerGains& gains);
    const MixerGains& mixer() const { return mixer_; }
    // What the output is given for a source: its volume under its group's gain.
    float voice_gain(const AudioSource& source) const;

    float master_volume() const { return master_volume_; }
    void set_master_volume(float volume);  // clamped to 0..1
    // Silences everything (a full-screen ad plays over the game) without changing the master
    // volume, which comes back when unmuted.
    void set_muted(bool muted);
    bool muted() const { return muted_; }

    // The record is bounded, so a long run does not grow without end.
    static constexpr std::size_t kRecordLimit = 1024;
    const std::deque<PlayRecord>& record() const { return record_; }
    bool played(const std::string& clip) const;
    int play_count(const std::string& clip) const;
    void clear_record() {
        record_.clear();
        play_counts_.clear();
    }

    // AudioSource side.
    VoiceId source_started(AudioSource& source);
    void source_stopped(AudioSource& source);

    // End of the frame: advances playing sources and updates the output.
    void render() override;

  private:
    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    struct Playing {
        std::weak_ptr<AudioSource> source;
        double started_at = 0.0;  // loop clock when it started
    };
    void forget(const AudioSource& source);
    float gain() const { return muted_ ? 0.0f : master_volume_ * mixer_.master; }
    VoiceParams params_of(const AudioSource& source) const;
    MixerGains mixer_;

    std::vector<Playing> playing_;
    void note(PlayRecord record);

    std::deque<PlayRecord> record_;
    std::unordered_map<std::string, int> play_counts_;
    float master_volume_ = 1.0f;
    bool muted_ = false;
    VoiceId next_voice_ = 1;
    double last_render_time_ = 0.0;
};

// Plays a clip once at a world point through the engine's AudioSystem (silently does
// nothing but log when the engine has none).
void play_clip_at_point(Engine& engine, const AudioClipPtr& clip, Vec3 position,
                        float volume = 1.0f);

}  // namespace kb
