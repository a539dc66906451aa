/*
 * Holds the play state and clock of one emitter. play() hands the source to AudioSystem and keeps
 * the voice id it returns, the system's render() then moves the clock through advance(), and
 * stop() withdraws the source again. Without an AudioSystem the state still changes, but no voice
 * is started and nothing here advances the clock.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

KB_REGISTER_COMPONENT(AudioSource) {
    c.field(
         "volume", [](const AudioSource& s) { return format_float(s.volume()); },
         [](AudioSource& s, const std::string& t) { s.set_volume(parse_float_text(t)); })
        .field(
            "pitch", [](const AudioSource& s) { return format_float(s.pitch()); },
            [](AudioSource& s, const std::string& t) { s.set_pitch(parse_float_text(t)); })
        .field("loop", &AudioSource::loop)
        .field("isPlaying", [](const AudioSource& s) { return s.is_playing() ? "true" : "false"; })
        .field("clip", [](const AudioSource& s) { return s.clip ? s.clip->name : "null"; });
}

void AudioSource::set_volume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::set_pitch(float pitch) {
    pitch_ = std::clamp(pitch, -3.0f, 3.0f);
}

void AudioSource::play() {
    if (!clip) {
        // Logged once per source, so repeated calls do not flood the log.
        if (!warned_no_clip_) {
            warned_no_clip_ = true;
            log_error("The audio source on '" + name() + "' has no clip to play");
        }
        return;
    }
    if (!is_active_and_enabled()) {
        return;  // a disabled source or an inactive object plays nothing
    }
    AudioSystem* system = engine().system<AudioSystem>();
    // A restart ends the old voice first, while voice_ still holds its id; the assignment below
    // overwrites it.
    if (playing_ && system != nullptr) {
        system->source_stopped(*this);
    }
    position_ = 0.0;
    playing_ = true;
    if (system != nullptr) {
        voice_ = system->source_started(*this);
    }
}

void AudioSource::stop() {
    if (!playing_) {
        return;
    }
    playing_ = false;
    if (AudioSystem* system = engine().system<AudioSystem>()) {
        system->source_stopped(*this);
    }
}

bool AudioSource::advance(double seconds) {
    if (!playing_) {
        return false;
    }
    // A negative pitch also moves the clock forward, and at pitch 0 a clip never reaches its end.
    position_ += seconds * std::abs(pitch_);
    const double length = clip ? clip->length() : 0.0;
    if (loop && length > 0.0) {
        // Subtracting keeps the overshoot: a 2 s clip at 1.9 s advanced by 0.3 s lands at 0.2 s.
        while (position_ >= length) {
            position_ -= length;
        }
        return true;
    }
    // A loop of zero length stays playing; in the subtraction above it would never finish.
    if (loop) {
        return true;
    }
    if (position_ >= length) {
        // Only the flag changes here; render() stops the voice and drops the entry when it sees
        // false.
        playing_ = false;
        return false;
    }
    return true;
}

void AudioSource::on_enable() {
    if (play_on_awake) {
        play();
    }
}

void AudioSource::on_disable() {
    stop();
}

void AudioSource::on_destroy() {
    stop();
}

}  // namespace kb
