// The audio model: what plays and for how long, the record tests read, and what reaches the
// sound output.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace kb {
namespace {

// An output that writes down every call it gets.
class JournalOutput : public AudioOutput {
  public:
    explicit JournalOutput(std::vector<std::string>& journal) : journal_(journal) {}
    void start_voice(VoiceId id, const AudioClip& clip, const VoiceParams& p) override {
        journal_.push_back("start " + std::to_string(id) + " " + clip.name + " " +
                           std::to_string(p.gain).substr(0, 4));
    }
    void update_voice(VoiceId id, const VoiceParams& p) override {
        last_pitch = p.pitch;
        gains[id] = p.gain;
    }
    void stop_voice(VoiceId id) override { journal_.push_back("stop " + std::to_string(id)); }
    void play_one_shot(const AudioClip& clip, Vec3, float gain) override {
        journal_.push_back("one-shot " + clip.name);
        last_one_shot_gain = gain;
    }
    void set_master_gain(float gain) override {
        journal_.push_back("master " + std::to_string(gain).substr(0, 4));
    }
    void set_listener(Vec3, Quat) override {}
    float last_pitch = 0.0f;
    float last_one_shot_gain = 0.0f;
    std::map<VoiceId, float> gains;  // each voice's latest gain

  private:
    std::vector<std::string>& journal_;
};

class AudioTest : public ::testing::Test {
  protected:
    AudioTest() {
        audio = &engine.add_system<AudioSystem>(engine);
        auto out = std::make_unique<JournalOutput>(journal);
        output = out.get();
        audio->set_output(std::move(out));
        journal.clear();
    }
    AudioSource& source(const std::string& name, float length) {
        return engine.create_object(name).add_component<AudioSource>(make_clip(name, length));
    }
    void frames(int n) { engine.run_frames(n); }

    std::vector<std::string> journal;
    Engine engine;
    AudioSystem* audio = nullptr;
    JournalOutput* output = nullptr;
};

TEST_F(AudioTest, AClipPlaysForItsLengthAtItsPitchWhateverTheTimeScale) {
    AudioSource& beep = source("beep", 0.5f);
    engine.time().set_time_scale(0.0f);  // a paused game still plays its click
    frames(1);
    beep.set_pitch(2.0f);
    beep.play();
    EXPECT_TRUE(beep.is_playing());
    frames(14);  // 14/60 s at pitch 2 is 0.47 s of the clip
    EXPECT_TRUE(beep.is_playing());
    frames(2);
    EXPECT_FALSE(beep.is_playing());
    EXPECT_EQ(journal, (std::vector<std::string>{"start 1 beep 1.00", "stop 1"}));

    AudioSource& engine_loop = source("engine", 0.5f);
    engine_loop.loop = true;
    engine_loop.play();
    frames(120);
    EXPECT_TRUE(engine_loop.is_playing());
    engine_loop.set_pitch(0.25f);
    frames(1);
    EXPECT_FLOAT_EQ(output->last_pitch, 0.25f);
}

TEST_F(AudioTest, PlayRestartsStopEndsAndHiddenSourcesAreSilent) {
    AudioSource& click = source("click", 1.0f);
    click.play();
    frames(30);
    click.play();  // from the start again
    EXPECT_EQ(click.play_position(), 0.0);
    frames(45);
    EXPECT_TRUE(click.is_playing()) << "restarted, so 0.75 s into a 1 s clip";
    click.stop();
    EXPECT_FALSE(click.is_playing());

    click.game_object().set_active(false);
    click.play();
    EXPECT_FALSE(click.is_playing());
    EXPECT_EQ(audio->play_count("click"), 2);

    AudioSource& music = source("music", 10.0f);
    music.play_on_awake = true;
    music.game_object().set_active(false);
    music.game_object().set_active(true);  // comes alive: plays
    EXPECT_TRUE(music.is_playing());
    music.game_object().set_active(false);
    EXPECT_FALSE(music.is_playing());
    EXPECT_EQ(journal.back(), "stop " + std::to_string(music.voice()));
}

TEST_F(AudioTest, TheRecordStaysBoundedButCountsEveryPlay) {
    audio->play_clip_at_point(make_clip("horn", 0.2f), {0, 0, 0});
    const AudioClipPtr coin = make_clip("coin", 0.1f);
    const int plays = static_cast<int>(AudioSystem::kRecordLimit) + 500;
    for (int i = 0; i < plays; ++i) {
        audio->play_clip_at_point(coin, {static_cast<float>(i), 0, 0});
    }
    EXPECT_EQ(audio->record().size(), AudioSystem::kRecordLimit);
    EXPECT_EQ(audio->record().back().position.x, static_cast<float>(plays - 1)) << "the latest";
    EXPECT_EQ(audio->play_count("coin"), plays);
    EXPECT_TRUE(audio->played("horn")) << "counted though it has left the record";
    audio->clear_record();
    EXPECT_FALSE(audio->played("horn"));
}

TEST_F(AudioTest, TheRecordHoldsSourcesAndOneShotsInOrder) {
    frames(3);
    AudioSource& crash = source("crash", 1.0f);
    crash.game_object().transform().set_position({1, 2, 3});
    crash.set_volume(2.0f);  // clamped
    crash.play();
    audio->play_clip_at_point(make_clip("coin", 0.2f), {4, 5, 6}, 0.5f);
    audio->play_clip_at_point(nullptr, {0, 0, 0});  // logged, nothing recorded
    audio->set_master_volume(1.5f);

    ASSERT_EQ(audio->record().size(), 2u);
    const PlayRecord& a = audio->record()[0];
    EXPECT_EQ(a.clip, "crash");
    EXPECT_EQ(a.source, "crash");
    EXPECT_FALSE(a.one_shot);
    EXPECT_EQ(a.volume, 1.0f);
    EXPECT_EQ(a.frame, 3);
    EXPECT_NEAR(a.time, 3.0 / 60.0, 1e-6);
    const PlayRecord& b = audio->record()[1];
    EXPECT_TRUE(b.one_shot);
    EXPECT_EQ(b.position, Vec3(4, 5, 6));
    EXPECT_TRUE(audio->played("coin"));
    EXPECT_FALSE(audio->played("horn"));
    EXPECT_EQ(audio->master_volume(), 1.0f);
    EXPECT_EQ(journal.back(), "master 1.00");
    EXPECT_EQ(journal[1], "one-shot coin");
}

// The player's mixer: music sources play under the music gain, every other source and the
// one-shots under the effects gain, and the master gain over all of it, on top of the
// listener's own master volume; the sources' own volumes stay as the game set them.
TEST_F(AudioTest, TheMixerGainsSitUnderTheSourcesOwnVolumes) {
    AudioSource& music = source("music", 10.0f);
    music.group = SoundGroup::Music;
    music.loop = true;
    music.set_volume(0.6f);
    AudioSource& engine_sound = source("engine", 10.0f);
    engine_sound.loop = true;
    engine_sound.set_volume(0.5f);
    music.play();
    engine_sound.play();
    audio->set_master_volume(0.5f);  // the game's own (a muted level, say)
    audio->set_mixer({0.8f, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(output->gains[music.voice()], 0.3f) << "applied at once";
    EXPECT_FLOAT_EQ(output->gains[engine_sound.voice()], 0.125f);
    EXPECT_EQ(journal.back(), "master 0.40");
    audio->play_clip_at_point(make_clip("coin", 0.2f), {0, 0, 0}, 0.8f);
    EXPECT_FLOAT_EQ(output->last_one_shot_gain, 0.2f);
    EXPECT_FLOAT_EQ(music.volume(), 0.6f) << "the source's own volume is its own";
    frames(2);
    EXPECT_FLOAT_EQ(output->gains[music.voice()], 0.3f) << "and kept frame after frame";
    // Out of range is held to 0..1; muting for an ad and back keeps the mixer.
    audio->set_mixer({2.0f, -1.0f, 1.0f});
    EXPECT_EQ(audio->mixer(), (AudioSystem::MixerGains{1.0f, 0.0f, 1.0f}));
    audio->set_muted(true);
    EXPECT_EQ(journal.back(), "master 0.00");
    audio->set_muted(false);
    EXPECT_EQ(journal.back(), "master 0.50");
}

}  // namespace
}  // namespace kb
