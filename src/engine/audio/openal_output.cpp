/*
 * Plays buffers through OpenAL sources and, beside that, keeps each voice's state and start time
 * so that playback can be timed by the clock when there is no device. Impl owns the device,
 * context, buffers and voices; whether it has a context decides if a call goes on to OpenAL.
 * Public calls look ids up in its maps, and an unknown id does nothing or reads as none. Finished
 * one-shots hold their sources until update() runs, so it has to be called regularly.
 */
#include "engine/audio/openal_output.h"

#include <al.h>
#include <alc.h>
#if __has_include(<alext.h>)
#include <alext.h>
#else
// The browser's OpenAL has no extension header, nor the device pause it declares: pausing
// there silences the listener instead.
using LPALCDEVICEPAUSESOFT = void (*)(ALCdevice*);
using LPALCDEVICERESUMESOFT = void (*)(ALCdevice*);
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/core/log.h"

namespace kb {

namespace {

using Clock = std::chrono::steady_clock;

// The world has +x right, +y up, +z forward; OpenAL's space is right-handed with -z
// forward. Mirroring z maps one onto the other and keeps left and right where they are.
void to_al(const Vec3& v, ALfloat out[3]) {
    // World forward (0, 0, 1) becomes (0, 0, -1), which is OpenAL's forward. Positions and
    // directions must both pass through here, or front and back would disagree.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The lower bound above zero also matters to silent voices: their time advances by seconds times
// pitch, so at pitch 0 a sound would never end.
float clamp_pitch(float p) {
    return std::clamp(p, 0.01f, 8.0f);
}

float clamp_gain(float g) {
    return std::clamp(g, 0.0f, 1.0f);
}

}  // namespace

// Once open() returns, device and context are either both set or both null, and audible() relies
// on that by testing the context alone.
struct OpenAlOutput::Impl {
    struct Buffer {
        std::string name;
        ALuint al = 0;
        float seconds = 0.0f;
    };
    // Pitch and gain are kept here as well as in the source, because play() sends them again and
    // silent timing needs the pitch.
    struct Voice {
        ALuint source = 0;
        BufferId buffer = 0;
        bool loop = false;
        float pitch = 1.0f;
        float gain = 1.0f;
        bool one_shot = false;
        // Silent playback keeps time: seconds of the buffer played before `since`.
        bool playing = false;
        double played = 0.0;
        Clock::time_point since{};
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string device_name;
    std::map<BufferId, Buffer> buffers;
    std::map<VoiceId, Voice> voices;
    // Ids start at 1 because 0 means none, and they only count up, so an id kept after its voice
    // is destroyed finds nothing instead of a newer voice.
    BufferId next_buffer = 1;
    VoiceId next_voice = 1;
    float listener_gain = 1.0f;
    bool paused = false;
    Clock::time_point paused_at{};
    LPALCDEVICEPAUSESOFT pause_device = nullptr;
    LPALCDEVICERESUMESOFT resume_device = nullptr;

    ~Impl() {
        if (context != nullptr) {
            // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to
            // a source.
            for (auto& [id, v] : voices) {
                alDeleteSources(1, &v.source);
            }
            for (auto& [id, b] : buffers) {
                alDeleteBuffers(1, &b.al);
            }
            // The context must stop being current before it is destroyed, and be destroyed before
            // its device is closed.
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }

    bool audible() const { return context != nullptr; }

    Voice* voice(VoiceId id) {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
    const Voice* voice(VoiceId id) const {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }

    // While paused, time stands still at the moment of pausing, so silent voices make no progress.
    Clock::time_point now() const { return paused ? paused_at : Clock::now(); }

    // Silent voices: whether the buffer would still be sounding.
    bool silent_playing(const Voice& v) const {
        if (!v.playing) {
            return false;
        }
        if (v.loop) {
            return true;
        }
        // A voice whose buffer is not found has length 0 and so counts as finished.
        auto it = buffers.find(v.buffer);
        const double length = it == buffers.end() ? 0.0 : it->second.seconds;
        return elapsed(v) < length;
    }
    // Gives seconds of the buffer used up, not seconds of real time: with 1 s played before and 2
    // s since at pitch 1.5, the result is 1 + 2 * 1.5 = 4.
    double elapsed(const Voice& v) const {
        return v.played + std::chrono::duration<double>(now() - v.since).count() * v.pitch;
    }

    VoiceId create_voice() {
        Voice v;
        if (audible()) {
            // Clears any error left by an earlier call, so that the check below sees only the
            // outcome of alGenSources.
            alGetError();
            alGenSources(1, &v.source);
            if (alGetError() != AL_NO_ERROR) {
                return 0;  // out of voices: the sound is skipped
            }
            // Under the clamped inverse distance model set in open(), with the default rolloff, a
            // sound is at full volume up to 4 units away and at half volume at 8.
            alSourcef(v.source, AL_REFERENCE_DISTANCE, 4.0f);
            // Relative to the listener at offset zero means heard at the listener, the state
            // set_position() also returns to when given no position.
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0, 0, 0);
        }
        // Without a device this point is always reached, with source 0, so silent voices never run
        // out.
        const VoiceId id = next_voice++;
        voices.emplace(id, v);
        return id;
    }
};

OpenAlOutput::OpenAlOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
OpenAlOutput::~OpenAlOutput() = default;

std::unique_ptr<OpenAlOutput> OpenAlOutput::silent() {
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::make_unique<Impl>()));
}

namespace {

// Opens the device. Looking for one on a machine with no sound card makes the system's
// sound libraries print their failures straight to the terminal; as "no device" is a normal
// way to run here, that chatter is held back unless OpenAL's own logging was asked for.
ALCdevice* open_device(const std::string& name) {
    const bool quiet = std::getenv("ALSOFT_LOGLEVEL") == nullptr;
    int saved = -1;
    if (quiet) {
        // Text already buffered must reach the real terminal before the descriptor is pointed
        // elsewhere.
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        // Redirects only when the copy of stderr was made; without that copy there would be no way
        // to bring it back.
        if (saved >= 0 && null_fd >= 0) {
            dup2(null_fd, STDERR_FILENO);
        }
        if (null_fd >= 0) {
            close(null_fd);
        }
    }
    // A null name asks OpenAL for its default device.
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (saved >= 0) {
        // Flushes while the descriptor still points at /dev/null, so that text buffered during the
        // opening is not printed after the restore.
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    return device;
}

}  // namespace

// The result is never null: when the device or its context fails, the caller gets an object that
// runs silent.
std::unique_ptr<OpenAlOutput> OpenAlOutput::open(const std::string& device) {
    auto impl = std::make_unique<Impl>();
    impl->device = open_device(device);
    if (impl->device == nullptr) {
        log_info("No sound device; the game plays silent");
        return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(impl)));
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (impl->context == nullptr || alcMakeContextCurrent(impl->context) == ALC_FALSE) {
        log_info("The sound device cannot be used; the game plays silent");
        if (impl->context != nullptr) {
            alcDestroyContext(impl->context);
            // Both pointers are cleared after release, so that audible() is false and the
            // destructor does not release them again.
            impl->context = nullptr;
        }
        alcCloseDevice(impl->device);
        impl->device = nullptr;
        return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(impl)));
    }
    const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    impl->device_name = name != nullptr ? name : "";
    // Pausing the device is an optional extension. When it is absent both pointers stay null and
    // set_paused() mutes the listener instead.
    if (alcIsExtensionPresent(impl->device, "ALC_SOFT_pause_device") == ALC_TRUE) {
        impl->pause_device = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(impl->device, "alcDevicePauseSOFT"));
        impl->resume_device = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(impl->device, "alcDeviceResumeSOFT"));
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    log_info("Sound output: " + impl->device_name);
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(impl)));
}

bool OpenAlOutput::has_device() const {
    return impl_->audible();
}

const std::string& OpenAlOutput::device_name() const {
    return impl_->device_name;
}

// An id is handed out even without a device or when the upload fails. The record then has al 0 but
// keeps its length, which silent voices are timed by.
OpenAlOutput::BufferId OpenAlOutput::add_buffer(const std::string& name, const SoundBuffer& sound) {
    Impl::Buffer b;
    b.name = name;
    b.seconds = sound.seconds();
    if (impl_->audible() && !sound.samples.empty()) {
        alGetError();
        alGenBuffers(1, &b.al);
        // OpenAL wants the size in bytes: 1000 samples of 16 bits are 2000 bytes.
        alBufferData(b.al, AL_FORMAT_MONO16, sound.samples.data(),
                     static_cast<ALsizei>(sound.samples.size() * sizeof(std::int16_t)),
                     sound.sample_rate);
        if (alGetError() != AL_NO_ERROR) {
            log_error("Cannot load the sound " + name);
            alDeleteBuffers(1, &b.al);
            b.al = 0;
        }
    }
    const BufferId id = impl_->next_buffer++;
    impl_->buffers.emplace(id, std::move(b));
    return id;
}

// The map is walked in rising id order, so of several buffers with one name the earliest added is
// found.
OpenAlOutput::BufferId OpenAlOutput::find_buffer(const std::string& name) const {
    for (const auto& [id, b] : impl_->buffers) {
        if (b.name == name) {
            return id;
        }
    }
    return 0;
}

float OpenAlOutput::buffer_seconds(BufferId buffer) const {
    auto it = impl_->buffers.find(buffer);
    return it == impl_->buffers.end() ? 0.0f : it->second.seconds;
}

OpenAlOutput::VoiceId OpenAlOutput::create_voice() {
    return impl_->create_voice();
}

void OpenAlOutput::destroy_voice(VoiceId voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) {
        return;
    }
    // The source must be released before the record is erased, as the record holds the only handle
    // to it.
    if (impl_->audible()) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
    }
    impl_->voices.erase(it);
}

void OpenAlOutput::play(VoiceId voice, BufferId buffer, bool loop) {
    Impl::Voice* v = impl_->voice(voice);
    auto b = impl_->buffers.find(buffer);
    if (v == nullptr || b == impl_->buffers.end()) {
        return;
    }
    v->buffer = buffer;
    v->loop = loop;
    v->playing = true;
    v->played = 0.0;
    // Taken from now(), so a voice started during a pause begins at the pause time and is moved
    // along with the others on resume.
    v->since = impl_->now();
    if (impl_->audible()) {
        // A source's buffer cannot be changed while it is playing, so it is stopped first, which
        // also makes a replay start from the beginning.
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, static_cast<ALint>(b->second.al));
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(v->source, AL_PITCH, v->pitch);
        alSourcef(v->source, AL_GAIN, v->gain);
        // A buffer that was empty or failed to load has nothing to play. The source is left
        // unstarted, so is_playing() reports false.
        if (b->second.al != 0) {
            alSourcePlay(v->source);
        }
    }
}

// The voice keeps its source and settings and can be played again; only destroy_voice() gives the
// source back.
void OpenAlOutput::stop(VoiceId voice) {
    if (Impl::Voice* v = impl_->voice(voice)) {
        v->playing = false;
        if (impl_->audible()) {
            alSourceStop(v->source);
        }
    }
}

bool OpenAlOutput::is_playing(VoiceId voice) const {
    const Impl::Voice* v = impl_->voice(voice);
    if (v == nullptr) {
        return false;
    }
    if (!impl_->audible()) {
        return impl_->silent_playing(*v);
    }
    if (!v->playing) {
        return false;
    }
    // The playing flag is not cleared when a sound runs out, so with a device the source itself is
    // asked.
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // A paused device still counts its voices as playing.
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlOutput::set_pitch(VoiceId voice, float pitch) {
    if (Impl::Voice* v = impl_->voice(voice)) {
        if (v->playing) {  // silent time keeping continues at the new rate
            const auto now = impl_->now();
            // The time so far must be banked before the pitch changes, because elapsed() applies
            // one pitch to the whole span since the start. After 2 s at pitch 1 and 1 s at pitch
            // 2, this gives 2 + 1 * 2 = 4 s; without it the result would be 3 * 2 = 6.
            v->played = impl_->elapsed(*v);
            v->since = now;
        }
        v->pitch = clamp_pitch(pitch);
        if (impl_->audible()) {
            alSourcef(v->source, AL_PITCH, v->pitch);
        }
    }
}

void OpenAlOutput::set_gain(VoiceId voice, float gain) {
    if (Impl::Voice* v = impl_->voice(voice)) {
        v->gain = clamp_gain(gain);
        if (impl_->audible()) {
            alSourcef(v->source, AL_GAIN, v->gain);
        }
    }
}

void OpenAlOutput::set_loop(VoiceId voice, bool loop) {
    if (Impl::Voice* v = impl_->voice(voice)) {
        v->loop = loop;
        if (impl_->audible()) {
            alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        }
    }
}

void OpenAlOutput::set_position(VoiceId voice, const std::optional<Vec3>& world_position) {
    Impl::Voice* v = impl_->voice(voice);
    if (v == nullptr || !impl_->audible()) {
        return;
    }
    if (world_position) {
        ALfloat p[3];
        to_al(*world_position, p);
        alSourcei(v->source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(v->source, AL_POSITION, p);
    } else {
        alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v->source, AL_POSITION, 0, 0, 0);
    }
}

void OpenAlOutput::play_one_shot(BufferId buffer, float gain, float pitch,
                                 const std::optional<Vec3>& world_position) {
    // Reclaims finished one-shots first, so that their sources are free for the one about to
    // start.
    update();
    const VoiceId id = create_voice();
    // With no source to be had the sound is dropped; nothing is queued or cut short to make room.
    if (id == 0) {
        return;
    }
    Impl::Voice& v = *impl_->voice(id);
    v.one_shot = true;
    set_gain(id, gain);
    set_pitch(id, pitch);
    set_position(id, world_position);
    // Played last, once gain, pitch and position are set. If the buffer is unknown, play() does
    // nothing and the next update() reclaims the voice.
    play(id, buffer, false);
}

void OpenAlOutput::set_listener_gain(float gain) {
    impl_->listener_gain = clamp_gain(gain);
    if (impl_->audible()) {
        // Where pausing works by muting, a volume change during a pause is only stored, since
        // sending it would make the game audible; set_paused(false) sends it.
        alListenerf(AL_GAIN, impl_->paused && !impl_->pause_device ? 0.0f : impl_->listener_gain);
    }
}

float OpenAlOutput::listener_gain() const {
    return impl_->listener_gain;
}

void OpenAlOutput::set_listener_pose(const Vec3& position, const Quat& rotation) {
    if (!impl_->audible()) {
        return;
    }
    ALfloat p[3];
    to_al(position, p);
    alListenerfv(AL_POSITION, p);
    ALfloat at[3];
    ALfloat up[3];
    // With no rotation the two vectors come out as (0, 0, -1) and (0, 1, 0), OpenAL's own default
    // facing. The orientation array takes forward first, then up.
    to_al(rotation * Vec3(0, 0, 1), at);
    to_al(rotation * Vec3(0, 1, 0), up);
    const ALfloat orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlOutput::set_paused(bool paused) {
    // A repeated pause must not move paused_at forward, or the time between the two calls would
    // count as played.
    if (paused == impl_->paused) {
        return;
    }
    if (paused) {
        impl_->paused_at = Clock::now();
        impl_->paused = true;
    } else {
        // Silent voices lose the paused time.
        const auto gap = Clock::now() - impl_->paused_at;
        // Moving each start by the gap keeps the elapsed time as it was: started at 10, paused at
        // 12 and resumed at 20, a voice gets start 18 and still has 2 s behind it.
        for (auto& [id, v] : impl_->voices) {
            v.since += std::chrono::duration_cast<Clock::duration>(gap);
        }
        impl_->paused = false;
    }
    if (impl_->audible()) {
        if (impl_->pause_device != nullptr && impl_->resume_device != nullptr) {
            if (paused) {
                impl_->pause_device(impl_->device);
            } else {
                impl_->resume_device(impl_->device);
            }
        } else {
            alListenerf(AL_GAIN, paused ? 0.0f : impl_->listener_gain);
        }
    }
}

bool OpenAlOutput::paused() const {
    return impl_->paused;
}

void OpenAlOutput::update() {
    // Ids are gathered first because destroy_voice() erases from the map, which would break the
    // loop walking it.
    std::vector<VoiceId> finished;
    for (const auto& [id, v] : impl_->voices) {
        if (v.one_shot && !is_playing(id)) {
            finished.push_back(id);
        }
    }
    for (VoiceId id : finished) {
        destroy_voice(id);
    }
}

int OpenAlOutput::one_shots_playing() const {
    int n = 0;
    for (const auto& [id, v] : impl_->voices) {
        // Checks is_playing() as well, so one-shots that have ended but are not yet reclaimed are
        // left out.
        n += v.one_shot && is_playing(id) ? 1 : 0;
    }
    return n;
}

}  // namespace kb
