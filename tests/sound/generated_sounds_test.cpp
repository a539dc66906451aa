// The sounds the game makes for itself: well-formed, not clipped, loops without a seam,
// and at the pitch they are meant to have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/generated_sounds.h"

namespace kb {
namespace {

double rms(const SoundBuffer& s, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(s.samples[i]) * s.samples[i];
    }
    return std::sqrt(sum / static_cast<double>(end - begin)) / 32768.0;
}

// The lag (in samples) between min_lag and max_lag at which the sound best matches itself.
int best_period(const SoundBuffer& s, int min_lag, int max_lag) {
    int best = min_lag;
    double best_score = -1e300;
    const std::size_t n = s.samples.size();
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        double score = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            score += static_cast<double>(s.samples[i]) * s.samples[(i + lag) % n];
        }
        if (score > best_score) {
            best_score = score;
            best = lag;
        }
    }
    return best;
}

TEST(GeneratedSounds, EveryGameSoundIsAudibleUnclippedAndOfSensibleLength) {
    struct Expect {
        const char* name;
        float min_seconds;
        float max_seconds;
        bool loops;
    };
    const Expect expected[] = {
        {"engine", 0.3f, 2.0f, true},       {"reverse_beep", 0.3f, 1.5f, true},
        {"click", 0.01f, 0.1f, false},      {"crash", 0.5f, 2.0f, false},
        {"menu_music", 6.0f, 30.0f, true},  {"parked_chime", 0.5f, 2.0f, false},
        {"sensor_beep", 0.03f, 0.2f, false}};
    const std::vector<NamedSound> sounds = make_game_sounds();
    ASSERT_EQ(sounds.size(), std::size(expected));
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const NamedSound& s = sounds[k];
        const Expect& e = expected[k];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.loops, e.loops);
        EXPECT_GE(s.sound.seconds(), e.min_seconds);
        EXPECT_LE(s.sound.seconds(), e.max_seconds);
        int peak = 0;
        for (std::int16_t v : s.sound.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(rms(s.sound, 0, s.sound.samples.size()), 0.02) << "too quiet";
        if (s.loops) {
            // No click where the end joins the start: the jump there is no bigger than the
            // sound's own steps from one sample to the next.
            int biggest_step = 0;
            for (std::size_t i = 1; i < s.sound.samples.size(); ++i) {
                biggest_step =
                    std::max(biggest_step, std::abs(s.sound.samples[i] - s.sound.samples[i - 1]));
            }
            const int seam = std::abs(s.sound.samples.front() - s.sound.samples.back());
            EXPECT_LE(seam, biggest_step);
        } else {
            // One-shots die away to silence.
            const std::size_t n = s.sound.samples.size();
            EXPECT_LT(std::abs(s.sound.samples.back()), 200);
            EXPECT_LT(rms(s.sound, n - n / 20, n), rms(s.sound, 0, n / 5) * 0.2);
        }
    }
}

TEST(GeneratedSounds, EngineFiresAtItsStatedRate) {
    // Pitch scales this rate: 0.2 gives a slow chug of ~13 pulses a second, 3 a high whine.
    const SoundBuffer engine = make_engine_loop();
    const int expected = static_cast<int>(std::lround(engine.sample_rate / kEngineFiringHz));
    EXPECT_EQ(best_period(engine, expected / 2 + 10, expected * 3 / 2), expected);
}

TEST(GeneratedSounds, ReverseBeepIsAToneWithAPause) {
    const SoundBuffer beep = make_reverse_beep();
    const std::size_t n = beep.samples.size();
    // Tone in the first part: count zero crossings.
    int crossings = 0;
    const std::size_t tone_end = n / 3;
    for (std::size_t i = 1; i < tone_end; ++i) {
        crossings += (beep.samples[i - 1] < 0) != (beep.samples[i] < 0) ? 1 : 0;
    }
    const double hz = crossings / 2.0 / (static_cast<double>(tone_end) / beep.sample_rate);
    EXPECT_NEAR(hz, kReverseBeepHz, kReverseBeepHz * 0.05);
    EXPECT_LT(rms(beep, n - n / 4, n), 0.001) << "no pause after the beep";
}

}  // namespace
}  // namespace kb
