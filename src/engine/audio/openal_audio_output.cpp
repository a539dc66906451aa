/*
 * Keeps one record per model voice, pairing its latest parameters with a device voice, and turns
 * both into device calls. start_voice() finds or makes the buffer, then creates, sets up and plays
 * a device voice; update_voice() and set_master_gain() go through the same apply(), working from
 * the stored parameters. A voice that got no device voice stays in the map with device 0, so later
 * updates and stops need no special case.
 */
#include "engine/audio/openal_audio_output.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace kb {

namespace {

// Out-of-range values from the model are tamed here rather than handed to the device.
float safe_gain(float g) {
    // The finite test comes first because std::clamp lets NaN through. Infinity becomes 0, not
    // full volume.
    return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f;
}

float safe_pitch(float p) {
    return std::isfinite(p) ? std::clamp(p, 0.01f, 10.0f) : 1.0f;
}

}  // namespace

OpenAlAudioOutput::OpenAlAudioOutput(OpenAlOutput& device) : device_(device) {}

OpenAlAudioOutput::~OpenAlAudioOutput() {
    for (const auto& [id, voice] : voices_) {
        device_.destroy_voice(voice.device);
    }
}

// The name decides: once the device has a buffer under it, the clip's own samples are not looked
// at. Only mono samples are uploaded, as the device's buffers are mono.
OpenAlOutput::BufferId OpenAlAudioOutput::buffer_for(const AudioClip& clip) {
    if (const auto buffer = device_.find_buffer(clip.name); buffer != 0) {
        return buffer;
    }
    if (!clip.samples.empty() && clip.channels == 1 && clip.sample_rate > 0) {
        SoundBuffer sound;
        sound.sample_rate = clip.sample_rate;
        sound.samples = clip.samples;
        if (const auto buffer = device_.add_buffer(clip.name, sound); buffer != 0) {
            return buffer;
        }
    }
    // With no device nothing is heard anyway, and no sounds were made for it.
    if (device_.has_device() && reported_missing_.insert(clip.name).second) {
        // insert() reports true only for a name new to the set, so a clip started again and again
        // is logged once.
        log_info("No sound named '" + clip.name + "': it plays silently");
    }
    return 0;
}

void OpenAlAudioOutput::apply(const Voice& voice) {
    if (voice.device == 0) {
        return;
    }
    // Both factors lie in 0..1, so the product does too: a gain of 0.5 under a master of 0.5 gives
    // 0.25.
    device_.set_gain(voice.device, safe_gain(voice.params.gain) * master_);
    device_.set_pitch(voice.device, safe_pitch(voice.params.pitch));
    device_.set_loop(voice.device, voice.params.loop);
    device_.set_position(voice.device, voice.params.spatial
                                           ? std::optional<Vec3>(voice.params.position)
                                           : std::nullopt);
}

void OpenAlAudioOutput::start_voice(VoiceId id, const AudioClip& clip, const VoiceParams& params) {
    stop_voice(id);  // a restarted source starts over on a fresh voice
    Voice voice;
    voice.params = params;
    if (const auto buffer = buffer_for(clip); buffer != 0) {
        voice.device = device_.create_voice();  // 0 when the device is out of voices
        // Settings go in before play(), so the first samples already sound with the right gain,
        // pitch and place.
        apply(voice);
        if (voice.device != 0) {
            device_.play(voice.device, buffer, params.loop);
        }
    }
    voices_[id] = voice;
}

void OpenAlAudioOutput::update_voice(VoiceId id, const VoiceParams& params) {
    auto it = voices_.find(id);
    if (it == voices_.end()) {
        return;
    }
    it->second.params = params;
    apply(it->second);
}

void OpenAlAudioOutput::stop_voice(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) {
        return;
    }
    // For a silent voice this passes 0, which the device ignores because its ids start at 1.
    device_.destroy_voice(it->second.device);
    voices_.erase(it);
}

void OpenAlAudioOutput::play_one_shot(const AudioClip& clip, Vec3 position, float gain) {
    if (const auto buffer = buffer_for(clip); buffer != 0) {
        // The master gain is multiplied in once here; one-shots are not in voices_, so a later
        // master change does not reach them.
        device_.play_one_shot(buffer, safe_gain(gain) * master_, 1.0f, position);
    }
}

void OpenAlAudioOutput::set_master_gain(float gain) {
    master_ = safe_gain(gain);
    for (const auto& [id, voice] : voices_) {
        apply(voice);
    }
}

void OpenAlAudioOutput::set_listener(Vec3 position, Quat rotation) {
    device_.set_listener_pose(position, rotation);
}

void OpenAlAudioOutput::end_frame() {
    device_.update();
}

OpenAlOutput::VoiceId OpenAlAudioOutput::device_voice(VoiceId id) const {
    auto it = voices_.find(id);
    return it != voices_.end() ? it->second.device : 0;
}

float OpenAlAudioOutput::device_gain(VoiceId id) const {
    auto it = voices_.find(id);
    return it != voices_.end() && it->second.device != 0
               ? safe_gain(it->second.params.gain) * master_
               : 0.0f;
}

std::unique_ptr<AudioOutput> make_openal_audio_output(OpenAlOutput& device) {
    return std::make_unique<OpenAlAudioOutput>(device);
}

}  // namespace kb
