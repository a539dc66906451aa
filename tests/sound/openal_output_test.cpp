// The sound output: voices, one-shots and the listener on OpenAL Soft's silent "null"
// device; silent play when there is no device; and, recorded through the "wave" device and
// measured with sox, that pitch and gain reach what is heard.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/audio/generated_sounds.h"
#include "engine/audio/openal_output.h"

namespace kb {
namespace {

constexpr const char* kRecordVariable = "KERBSIDE_SOUND_RECORDING";

// OpenAL Soft reads its settings once, at the first call in the process: the tests use its
// silent device unless this process is the recording child.
const bool kNullDevice = [] {
    if (std::getenv(kRecordVariable) == nullptr) {
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
    return true;
}();

SoundBuffer tone(double hz, double seconds, float amplitude = 0.5f) {
    SoundBuffer s;
    s.samples.resize(static_cast<std::size_t>(seconds * s.sample_rate));
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        s.samples[i] = static_cast<std::int16_t>(
            amplitude * 32767.0 * std::sin(6.283185307179586 * hz * i / s.sample_rate));
    }
    return s;
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(SoundOutput, VoicesAndOneShotsOnADevice) {
    if (std::getenv(kRecordVariable) != nullptr) {
        GTEST_SKIP();
    }
    auto out = OpenAlOutput::open();
    ASSERT_TRUE(out->has_device()) << "OpenAL Soft's null device did not open";
    const auto loop = out->add_buffer("tone", tone(440, 0.5));
    const auto click = out->add_buffer("click", make_click());
    EXPECT_EQ(out->find_buffer("tone"), loop);
    EXPECT_EQ(out->find_buffer("nothing"), 0);

    const auto voice = out->create_voice();
    out->set_pitch(voice, 2.5f);
    out->set_gain(voice, 0.3f);
    out->play(voice, loop, true);
    EXPECT_TRUE(out->is_playing(voice));
    out->set_pitch(voice, 0.2f);  // changes while playing are fine
    sleep_ms(30);
    EXPECT_TRUE(out->is_playing(voice));
    out->stop(voice);
    EXPECT_FALSE(out->is_playing(voice));

    out->play_one_shot(click, 1.0f, 1.0f, Vec3(3, 0, 5));
    out->play_one_shot(click);
    EXPECT_EQ(out->one_shots_playing(), 2);
    sleep_ms(300);  // the click lasts 35 ms
    out->update();
    EXPECT_EQ(out->one_shots_playing(), 0);

    out->set_listener_gain(0.5f);
    out->set_listener_pose({1, 2, 3}, Quat(1, 0, 0, 0));
    out->set_paused(true);
    out->set_paused(false);
    out->destroy_voice(voice);
    EXPECT_FALSE(out->is_playing(voice));
}

TEST(SoundOutput, WithNoDeviceEverythingStillWorksSilently) {
    if (std::getenv(kRecordVariable) != nullptr) {
        GTEST_SKIP();
    }
    std::unique_ptr<OpenAlOutput> outputs[] = {OpenAlOutput::silent(),
                                               OpenAlOutput::open("no such sound card")};
    for (auto& out : outputs) {
        EXPECT_FALSE(out->has_device());
        const auto short_tone = out->add_buffer("short", tone(440, 0.04));
        const auto looped = out->create_voice();
        out->play(looped, short_tone, true);
        const auto once = out->create_voice();
        out->set_pitch(once, 2.0f);  // 40 ms of sound over in 20 ms
        out->play(once, short_tone, false);
        EXPECT_TRUE(out->is_playing(once));
        out->play_one_shot(short_tone);
        sleep_ms(120);
        out->update();
        EXPECT_TRUE(out->is_playing(looped));
        EXPECT_FALSE(out->is_playing(once));
        EXPECT_EQ(out->one_shots_playing(), 0);
        // Paused time does not count: 300 ms at pitch 2 would be over after 150 ms.
        out->play(once, out->add_buffer("long", tone(440, 0.3)), false);
        out->set_paused(true);
        sleep_ms(200);
        EXPECT_TRUE(out->is_playing(once));
        out->set_paused(false);
        EXPECT_TRUE(out->is_playing(once));
        out->stop(looped);
        EXPECT_FALSE(out->is_playing(looped));
    }
}

// Runs in a child process whose OpenAL writes what it plays to a wave file: a 440 Hz tone,
// then at pitch 2, then at pitch 1 and gain 0.25, 0.7 s each.
TEST(SoundRecordingChild, PlaysTheToneSequence) {
    if (std::getenv(kRecordVariable) == nullptr) {
        GTEST_SKIP() << "run by SoundOutput.PitchAndGainReachTheRecording";
    }
    auto out = OpenAlOutput::open();
    ASSERT_TRUE(out->has_device());
    const auto voice = out->create_voice();
    out->play(voice, out->add_buffer("tone", tone(440, 1.0)), true);
    sleep_ms(700);
    out->set_pitch(voice, 2.0f);
    sleep_ms(700);
    out->set_pitch(voice, 1.0f);
    out->set_gain(voice, 0.25f);
    sleep_ms(700);
}

struct Measured {
    double hz = 0;
    double rms = 0;
};

Measured measure(const std::filesystem::path& wav, double start, double length) {
    const std::string command = "sox " + wav.string() + " -n trim " + std::to_string(start) + " " +
                                std::to_string(length) + " stat 2>&1";
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
            text += buffer;
        }
        pclose(p);
    }
    // sox prints lines such as "RMS     amplitude:     0.353511".
    auto value = [&](const std::string& label) {
        const auto at = text.find(label);
        return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + label.size());
    };
    Measured m;
    m.hz = value("Rough   frequency:");
    m.rms = value("RMS     amplitude:");
    return m;
}

TEST(SoundOutput, PitchAndGainReachTheRecording) {
    if (std::getenv(kRecordVariable) != nullptr) {
        GTEST_SKIP();
    }
    if (std::system("sox --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "sox is not installed";
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("kerbside-sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto wav = dir / "played.wav";
    const auto conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                           "frequency = 44100\n[wave]\nfile = "
                        << wav.string() << "\n";
    const pid_t pid = fork();
    if (pid == 0) {
        unsetenv("ALSOFT_DRIVERS");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv(kRecordVariable, "1", 1);
        execl("/proc/self/exe", "kerbside_tests", "--gtest_filter=SoundRecordingChild.*",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(wav));

    const Measured first = measure(wav, 0.15, 0.4);
    const Measured doubled = measure(wav, 0.85, 0.4);
    const Measured quiet = measure(wav, 1.55, 0.4);
    EXPECT_NEAR(first.hz, 440, 15);
    EXPECT_NEAR(doubled.hz, 880, 30);
    EXPECT_NEAR(quiet.hz, 440, 15);
    ASSERT_GT(first.rms, 0.05);
    EXPECT_NEAR(quiet.rms / first.rms, 0.25, 0.04);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb
