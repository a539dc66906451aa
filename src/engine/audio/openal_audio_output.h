#pragma once
// The audio model's output played on the sound device: each voice of the model gets a
// device voice playing the generated sound named by its clip, with the source's volume
// times the master volume, its pitch, looping and (for spatial sources) its world position;
// one-shots play at their point. A clip whose name has no sound on the device (and that
// carries no samples of its own) plays silently, with one line in the log per name.
// The device must outlive the output made over it. This header uses no OpenAL types.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/audio_output.h"
#include "engine/audio/openal_output.h"

namespace kb {

class OpenAlAudioOutput : public AudioOutput {
  public:
    explicit OpenAlAudioOutput(OpenAlOutput& device);
    OpenAlAudioOutput(const OpenAlAudioOutput&) = delete;
    OpenAlAudioOutput& operator=(const OpenAlAudioOutput&) = delete;
    ~OpenAlAudioOutput() override;

    void start_voice(VoiceId id, const AudioClip& clip, const VoiceParams& params) override;
    void update_voice(VoiceId id, const VoiceParams& params) override;
    void stop_voice(VoiceId id) override;
    void play_one_shot(const AudioClip& clip, Vec3 position, float gain) override;
    void set_master_gain(float gain) override;
    void set_listener(Vec3 position, Quat rotation) override;
    void end_frame() override;

    // The device voice playing model voice `id` (0 when it plays silently or is unknown),
    // and the gain it was given: for tests and diagnostics.
    OpenAlOutput::VoiceId device_voice(VoiceId id) const;
    float device_gain(VoiceId id) const;

  private:
    struct Voice {
        OpenAlOutput::VoiceId device = 0;
        VoiceParams params;
    };
    // The device buffer for a clip, made from the clip's own samples when the device has
    // none of that name; 0 (and one log line per name) when there is nothing to play.
    OpenAlOutput::BufferId buffer_for(const AudioClip& clip);
    void apply(const Voice& voice);

    OpenAlOutput& device_;
    float master_ = 1.0f;
    std::map<VoiceId, Voice> voices_;
    std::set<std::string> reported_missing_;
};

std::unique_ptr<AudioOutput> make_openal_audio_output(OpenAlOutput& device);

}  // namespace kb
