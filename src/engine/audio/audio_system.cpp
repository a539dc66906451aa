/*
 * Connects playing sources and one-shots to the sound output. A starting source gets a voice id, a
 * line in the play record and an entry in playing_, which holds weak references and so keeps no
 * source alive. Once a frame render() advances those entries, drops the ended ones and sends fresh
 * parameters to the output. Volume and group gain travel with each voice, while master volume,
 * mixer master and mute are combined in gain() and sent separately.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

VoiceParams AudioSystem::params_of(const AudioSource& s) const {
    VoiceParams p;
    p.gain = voice_gain(s);
    p.pitch = s.pitch();
    p.loop = s.loop;
    p.spatial = s.spatial;
    p.position = s.game_object().transform().position();
    return p;
}

float AudioSystem::voice_gain(const AudioSource& source) const {
    // The master gain is left out because the output applies it itself: volume 0.8 in a music
    // group at 0.5 gives 0.4.
    return source.volume() * (source.group == SoundGroup::Music ? mixer_.music : mixer_.effects);
}

void AudioSystem::set_mixer(const MixerGains& gains) {
    mixer_.master = std::clamp(gains.master, 0.0f, 1.0f);
    mixer_.music = std::clamp(gains.music, 0.0f, 1.0f);
    mixer_.effects = std::clamp(gains.effects, 0.0f, 1.0f);
    output_->set_master_gain(gain());
    // Playing sources take the new gains at once, not only at the end of the frame.
    for (const auto& p : playing_) {
        if (auto s = p.source.lock(); s && s->is_playing()) {
            output_->update_voice(s->voice(), params_of(*s));
        }
    }
}

// A null output becomes a NullAudioOutput, here and in set_output(), so output_ can be used
// without checks.
AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine), output_(output ? std::move(output) : std::make_unique<NullAudioOutput>()) {
    output_->set_master_gain(gain());
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::set_output(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    output_->set_master_gain(gain());
    // Sources already playing carry on in the new output.
    for (const auto& p : playing_) {
        // The clip is a public field and may have been cleared since the start. Voices keep their
        // ids, so later updates and stops still match.
        if (auto s = p.source.lock(); s && s->is_playing() && s->clip) {
            output_->start_voice(s->voice(), *s->clip, params_of(*s));
        }
    }
}

void AudioSystem::play_clip_at_point(const AudioClipPtr& clip, Vec3 position, float volume) {
    if (!clip) {
        log_error("No clip to play at a point");
        return;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    PlayRecord r;
    r.clip = clip->name;
    r.time = engine_.time().unscaled_time();
    r.frame = engine_.time().frame_count();
    r.one_shot = true;
    r.position = position;
    r.volume = volume;
    note(r);
    // One-shots take the effects gain here and have no entry in playing_, so later mixer changes
    // reach them only through the master gain. The record holds the volume before that gain.
    output_->play_one_shot(*clip, position, volume * mixer_.effects);
}

void AudioSystem::set_master_volume(float volume) {
    master_volume_ = std::clamp(volume, 0.0f, 1.0f);
    // While muted, gain() stays 0, so a new volume is stored but reaches the output on unmuting.
    output_->set_master_gain(gain());
}

void AudioSystem::set_muted(bool muted) {
    muted_ = muted;
    output_->set_master_gain(gain());
}

bool AudioSystem::played(const std::string& clip) const {
    return play_count(clip) > 0;
}

int AudioSystem::play_count(const std::string& clip) const {
    const auto it = play_counts_.find(clip);
    return it != play_counts_.end() ? it->second : 0;
}

void AudioSystem::note(PlayRecord record) {
    int& count = play_counts_[record.clip];
    // The count stops at the largest int, as overflowing a signed value is undefined.
    if (count < std::numeric_limits<int>::max()) {
        ++count;
    }
    // Only the oldest record goes; its play count stays, so play_count() can exceed what record()
    // shows.
    if (record_.size() >= kRecordLimit) {
        record_.pop_front();
    }
    record_.push_back(std::move(record));
}

VoiceId AudioSystem::source_started(AudioSource& source) {
    // Ids start at 1, so a source whose voice is still 0 has never been given one.
    const VoiceId id = next_voice_++;
    PlayRecord r;
    r.clip = source.clip->name;
    r.time = engine_.time().unscaled_time();
    r.frame = engine_.time().frame_count();
    r.source = source.name();
    r.position = source.game_object().transform().position();
    r.volume = source.volume();
    note(r);
    // Removing any earlier entry first keeps one per source, so render() does not advance it twice
    // in a frame.
    forget(source);
    playing_.push_back({std::static_pointer_cast<AudioSource>(source.shared_from_this()), r.time});
    // Uses the local id because play() stores it in the source only after this returns.
    output_->start_voice(id, *source.clip, params_of(source));
    return id;
}

void AudioSystem::source_stopped(AudioSource& source) {
    output_->stop_voice(source.voice());
    forget(source);
}

void AudioSystem::forget(const AudioSource& source) {
    std::erase_if(playing_, [&](const Playing& p) {
        auto s = p.source.lock();
        // Entries whose source no longer exists are cleared out along the way.
        return !s || s.get() == &source;
    });
}

void AudioSystem::render() {
    const double now = engine_.time().unscaled_time();
    const double last_render_time = last_render_time_;
    last_render_time_ = now;

    std::vector<Playing> playing;
    // The list is rebuilt from the survivors, so an entry that is not pushed back is gone.
    playing.swap(playing_);
    for (const Playing& p : playing) {
        auto s = p.source.lock();
        if (!s) {
            continue;
        }
        // A source started during this frame has played none of it yet.
        const double played = now - std::max(last_render_time, p.started_at);
        // With the last render at 10.00, a start at 10.01 and now at 10.03, the source advances
        // 0.02 s, not 0.03.
        if (!s->advance(std::max(0.0, played))) {
            output_->stop_voice(s->voice());
            continue;
        }
        playing_.push_back(p);
        // The setters on a source do not notify the output, so changes of volume, pitch or place
        // arrive here.
        output_->update_voice(s->voice(), params_of(*s));
    }

    // Only the first active listener counts; with none, the output is sent no new place this
    // frame.
    for (AudioListener* listener : engine_.find_all<AudioListener>()) {
        if (listener->is_active_and_enabled()) {
            const Transform& t = listener->game_object().transform();
            output_->set_listener(t.position(), t.rotation());
            break;
        }
    }
    output_->end_frame();
}

void play_clip_at_point(Engine& engine, const AudioClipPtr& clip, Vec3 position, float volume) {
    if (AudioSystem* audio = engine.system<AudioSystem>()) {
        audio->play_clip_at_point(clip, position, volume);
    } else {
        log_error("No audio system to play '" + (clip ? clip->name : std::string("null")) + "'");
    }
}

}  // namespace kb
