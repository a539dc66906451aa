#pragma once
// Sound output through OpenAL Soft: buffers of samples, voices that play them with pitch
// and gain applied at once, one-shots (optionally at a world point), the listener's master
// gain. With no sound device it runs silent: every call still works and voices keep time as
// if they were heard, so nothing above it has to care. This header uses no OpenAL types.
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/generated_sounds.h"
#include "engine/core/math_types.h"

namespace kb {

class OpenAlOutput {
  public:
    using BufferId = int;  // 0 is none
    using VoiceId = int;   // 0 is none

    // Opens the default device (or the named one); silent if there is none.
    static std::unique_ptr<OpenAlOutput> open(const std::string& device = {});
    // Never opens a device (headless runs).
    static std::unique_ptr<OpenAlOutput> silent();
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;
    ~OpenAlOutput();

    bool has_device() const;
    const std::string& device_name() const;

    // Buffers, kept until the output closes. A name given twice replaces nothing: the first
    // buffer of that name stays the one find_buffer() returns.
    BufferId add_buffer(const std::string& name, const SoundBuffer& sound);
    BufferId find_buffer(const std::string& name) const;
    float buffer_seconds(BufferId buffer) const;

    VoiceId create_voice();
    void destroy_voice(VoiceId voice);
    // Plays from the start (a voice plays one buffer at a time).
    void play(VoiceId voice, BufferId buffer, bool loop);
    void stop(VoiceId voice);
    bool is_playing(VoiceId voice) const;
    void set_pitch(VoiceId voice, float pitch);  // 1 as recorded, 2 an octave up
    void set_gain(VoiceId voice, float gain);    // 0..1
    void set_loop(VoiceId voice, bool loop);
    // A voice is heard at the listener unless given a world position.
    void set_position(VoiceId voice, const std::optional<Vec3>& world_position);

    // Plays a buffer once on a voice of its own, which is reclaimed when it ends.
    void play_one_shot(BufferId buffer, float gain = 1.0f, float pitch = 1.0f,
                       const std::optional<Vec3>& world_position = std::nullopt);

    void set_listener_gain(float gain);  // master volume, 0..1
    float listener_gain() const;
    void set_listener_pose(const Vec3& position, const Quat& rotation);
    // Stops the device's output while the game is minimised, and resumes it.
    void set_paused(bool paused);
    bool paused() const;

    // Once per frame: reclaims finished one-shots.
    void update();
    // Voices playing one-shots right now.
    int one_shots_playing() const;

  private:
    struct Impl;
    explicit OpenAlOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kb
