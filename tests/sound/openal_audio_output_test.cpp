// The audio model's output on the sound device (OpenAL Soft's silent "null" device): model
// voices map to device voices playing the generated sound of their clip's name, with the
// source volume times the master volume; unknown sounds play silently; nothing outlives the
// output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_clip.h"
#include "engine/audio/generated_sounds.h"
#include "engine/audio/openal_audio_output.h"

namespace kb {
namespace {

std::unique_ptr<OpenAlOutput> open_null_device() {
    setenv("ALSOFT_DRIVERS", "null", 0);  // as the other sound tests: never a real speaker
    auto device = OpenAlOutput::open();
    for (const NamedSound& s : make_game_sounds()) {
        device->add_buffer(s.name, s.sound);
    }
    return device;
}

TEST(OpenAlAudioOutput, VoicesPlayTheirSoundWithVolumeTimesMaster) {
    auto device = open_null_device();
    ASSERT_TRUE(device->has_device());
    OpenAlAudioOutput out(*device);
    out.set_master_gain(0.5f);
    VoiceParams p;
    p.gain = 0.8f;
    p.pitch = 1.5f;
    p.loop = true;
    out.start_voice(7, AudioClip("engine", 1.0f), p);
    const auto first = out.device_voice(7);
    ASSERT_NE(first, 0);
    EXPECT_TRUE(device->is_playing(first));
    EXPECT_FLOAT_EQ(out.device_gain(7), 0.4f);

    out.set_master_gain(0.25f);  // reaches voices already playing
    EXPECT_FLOAT_EQ(out.device_gain(7), 0.2f);
    p.gain = 2.0f;  // out of range: held to full volume
    out.update_voice(7, p);
    EXPECT_FLOAT_EQ(out.device_gain(7), 0.25f);

    out.start_voice(7, AudioClip("engine", 1.0f), p);  // restarted: the old voice goes
    const auto second = out.device_voice(7);
    EXPECT_NE(second, 0);
    if (first != second) {
        EXPECT_FALSE(device->is_playing(first));
    }
    out.stop_voice(7);
    EXPECT_EQ(out.device_voice(7), 0);
    EXPECT_FALSE(device->is_playing(second));
}

TEST(OpenAlAudioOutput, UnknownSoundsPlaySilentlyAndOwnSamplesPlay) {
    auto device = open_null_device();
    ASSERT_TRUE(device->has_device());
    OpenAlAudioOutput out(*device);
    out.start_voice(1, AudioClip("no_such_sound", 1.0f), {});
    EXPECT_EQ(out.device_voice(1), 0);
    out.update_voice(1, {});
    out.stop_voice(1);
    out.stop_voice(99);  // never started

    out.play_one_shot(AudioClip("no_such_sound", 0.2f), {1, 0, 2}, 1.0f);
    EXPECT_EQ(device->one_shots_playing(), 0);
    out.play_one_shot(AudioClip("click", 0.08f), {1, 0, 2}, 1.0f);
    EXPECT_EQ(device->one_shots_playing(), 1);

    AudioClip own("recorded", 0.0f);
    own.samples.assign(4410, 1000);
    out.start_voice(2, own, {});
    EXPECT_NE(out.device_voice(2), 0);
}

TEST(OpenAlAudioOutput, VoicesEndWithTheOutput) {
    auto device = open_null_device();
    ASSERT_TRUE(device->has_device());
    OpenAlOutput::VoiceId voice = 0;
    {
        auto out = make_openal_audio_output(*device);
        VoiceParams p;
        p.loop = true;
        out->start_voice(3, AudioClip("menu_music", 8.0f), p);
        voice = static_cast<OpenAlAudioOutput&>(*out).device_voice(3);
        ASSERT_TRUE(device->is_playing(voice));
    }
    EXPECT_FALSE(device->is_playing(voice));
}

}  // namespace
}  // namespace kb
