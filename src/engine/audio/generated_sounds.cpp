#include "engine/audio/generated_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kb {

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

// Small deterministic noise, so that every run makes the same sounds.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    // -1..1
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// A sine oscillator by rotating a phasor: no call to sin per sample.
class Sine {
  public:
    Sine(double hz, int rate, double phase = 0.0)
        : c_(std::cos(kTwoPi * hz / rate)),
          s_(std::sin(kTwoPi * hz / rate)),
          x_(std::cos(phase)),
          y_(std::sin(phase)) {}
    float next() {
        const double y = y_;
        const double x = x_ * c_ - y_ * s_;
        y_ = x_ * s_ + y_ * c_;
        x_ = x;
        if (++count_ == 4096) {  // keep the phasor on the unit circle
            const double n = std::sqrt(x_ * x_ + y_ * y_);
            x_ /= n;
            y_ /= n;
            count_ = 0;
        }
        return static_cast<float>(y);
    }

  private:
    double c_, s_, x_, y_;
    int count_ = 0;
};

// Scales to a peak of `peak` (0..1 of full scale) and converts to 16 bits.
SoundBuffer finish(const std::vector<float>& mix, float peak, int rate = kRate) {
    float top = 0.0f;
    for (float v : mix) {
        top = std::max(top, std::abs(v));
    }
    const float gain = top > 0.0f ? peak / top : 0.0f;
    SoundBuffer out;
    out.sample_rate = rate;
    out.samples.reserve(mix.size());
    for (float v : mix) {
        out.samples.push_back(
            static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767.0f)));
    }
    return out;
}

// Adds a tone to a looping buffer, wrapping its tail round to the start.
void add_note(std::vector<float>& mix, int rate, std::size_t start, double hz, float amp,
              float attack_s, float decay_s, float length_s, float overtone = 0.0f) {
    const auto length = static_cast<std::size_t>(length_s * static_cast<float>(rate));
    const float attack = std::max(1.0f, attack_s * static_cast<float>(rate));
    const float decay = std::max(1.0f, decay_s * static_cast<float>(rate));
    Sine fundamental(hz, rate);
    Sine second(hz * 2.0, rate);
    const float fade_out = 0.02f * static_cast<float>(rate);
    for (std::size_t i = 0; i < length; ++i) {
        const auto t = static_cast<float>(i);
        float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
        env *= std::min(1.0f, static_cast<float>(length - i) / fade_out);
        const float v = fundamental.next() + overtone * second.next();
        mix[(start + i) % mix.size()] += amp * env * v;
    }
}

}  // namespace

SoundBuffer make_engine_loop() {
    // Firing pulses, each ringing the exhaust's resonances, over a low hum at the firing
    // rate. Four cylinders fire a little unevenly; the pattern repeats so the loop is seamless.
    const int period = static_cast<int>(std::lround(kRate / kEngineFiringHz));  // 700 samples
    constexpr int kPulses = 36;
    std::vector<float> mix(static_cast<std::size_t>(period * kPulses), 0.0f);
    const float cylinder[4] = {1.0f, 0.82f, 0.93f, 0.78f};
    struct Resonance {
        double hz;
        float amp;
        float decay;  // samples
    };
    const Resonance resonances[] = {{2.0 * kEngineFiringHz, 1.0f, 260.0f},
                                    {4.3 * kEngineFiringHz, 0.55f, 160.0f},
                                    {8.7 * kEngineFiringHz, 0.30f, 90.0f},
                                    {17.1 * kEngineFiringHz, 0.12f, 50.0f}};
    Noise noise(7);
    for (int p = 0; p < kPulses; ++p) {
        const float strength = cylinder[p % 4] * (1.0f + 0.06f * noise.next());
        const std::size_t start = static_cast<std::size_t>(p) * period;
        const int tail = 3 * period;
        float lowpassed = 0.0f;
        for (const Resonance& r : resonances) {
            Sine osc(r.hz, kRate, 0.3);
            for (int i = 0; i < tail; ++i) {
                const float env = std::exp(-static_cast<float>(i) / r.decay);
                mix[(start + static_cast<std::size_t>(i)) % mix.size()] +=
                    strength * r.amp * env * osc.next();
            }
        }
        // The bang itself: a short, softened burst of noise.
        for (int i = 0; i < 120; ++i) {
            lowpassed += 0.25f * (noise.next() - lowpassed);
            const float env = std::exp(-static_cast<float>(i) / 30.0f);
            mix[(start + static_cast<std::size_t>(i)) % mix.size()] +=
                0.6f * strength * env * lowpassed;
        }
    }
    Sine hum(kEngineFiringHz, kRate);
    Sine hum2(kEngineFiringHz * 0.5, kRate);  // the crankshaft's half order
    for (float& v : mix) {
        v += 0.35f * hum.next() + 0.18f * hum2.next();
    }
    return finish(mix, 0.8f);
}

SoundBuffer make_reverse_beep() {
    const auto on = static_cast<std::size_t>(0.32 * kRate);
    const auto total = static_cast<std::size_t>(0.64 * kRate);
    std::vector<float> mix(total, 0.0f);
    Sine tone(kReverseBeepHz, kRate);
    Sine overtone(kReverseBeepHz * 2.0, kRate);
    const float ramp = 0.006f * kRate;
    for (std::size_t i = 0; i < on; ++i) {
        const float env =
            std::min({1.0f, static_cast<float>(i) / ramp, static_cast<float>(on - i) / ramp});
        mix[i] = env * (tone.next() + 0.12f * overtone.next());
    }
    return finish(mix, 0.7f);
}

SoundBuffer make_click() {
    const auto length = static_cast<std::size_t>(0.035 * kRate);
    std::vector<float> mix(length, 0.0f);
    Sine tick(2300.0, kRate);
    Sine body(900.0, kRate);
    Noise noise(11);
    for (std::size_t i = 0; i < length; ++i) {
        const auto t = static_cast<float>(i);
        mix[i] = std::exp(-t / 70.0f) * (tick.next() + 0.5f * noise.next()) +
                 0.6f * std::exp(-t / 220.0f) * body.next();
    }
    return finish(mix, 0.6f);
}

SoundBuffer make_crash() {
    const auto length = static_cast<std::size_t>(1.3 * kRate);
    std::vector<float> mix(length, 0.0f);
    Noise noise(23);
    // The thump: a low tone sliding down.
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += kTwoPi * (40.0 + 60.0 * std::exp(-t * 12.0)) / kRate;
        mix[i] += static_cast<float>(1.1 * std::exp(-t * 9.0) * std::sin(phase));
    }
    // The crunch: noise, darker as it fades.
    float low = 0.0f;
    for (std::size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float cutoff = 0.08f + 0.6f * std::exp(-t * 6.0f);
        low += cutoff * (noise.next() - low);
        mix[i] += 0.9f * std::min(1.0f, t / 0.004f) * std::exp(-t * 4.5f) * low;
    }
    // Panels ringing at unrelated pitches.
    const double rings[] = {523.0, 1187.0, 1871.0, 2713.0};
    for (std::size_t k = 0; k < 4; ++k) {
        add_note(mix, kRate, 0, rings[k], 0.16f / static_cast<float>(k + 1), 0.001f,
                 0.45f - 0.08f * static_cast<float>(k), 1.25f);
    }
    // Bits falling afterwards.
    for (int n = 0; n < 40; ++n) {
        const auto at = static_cast<std::size_t>((0.05f + 0.9f * std::abs(noise.next())) * kRate);
        const float amp = 0.25f * std::abs(noise.next());
        for (std::size_t i = 0; i < 300 && at + i < length; ++i) {
            mix[at + i] += amp * std::exp(-static_cast<float>(i) / 40.0f) * noise.next();
        }
    }
    // The last few milliseconds fade out fully.
    const auto fade = static_cast<std::size_t>(0.05 * kRate);
    for (std::size_t i = 0; i < fade; ++i) {
        mix[length - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    return finish(mix, 0.9f);
}

SoundBuffer make_chime() {
    // A rising major arpeggio, bell-like, that rings out: the car is parked.
    const auto length = static_cast<std::size_t>(1.2 * kRate);
    std::vector<float> mix(length, 0.0f);
    const double notes[] = {784.0, 987.8, 1174.7, 1568.0};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto at = static_cast<std::size_t>(0.09 * static_cast<double>(k) * kRate);
        add_note(mix, kRate, at, notes[k], k == 3 ? 0.32f : 0.24f, 0.003f, 0.35f,
                 1.2f - 0.09f * static_cast<float>(k) - 0.01f, 0.3f);
    }
    return finish(mix, 0.7f);
}

SoundBuffer make_sensor_beep() {
    // One short, clean beep of a parking sensor; repeated at a rate set by the distance.
    const auto length = static_cast<std::size_t>(0.07 * kRate);
    std::vector<float> mix(length, 0.0f);
    add_note(mix, kRate, 0, kSensorBeepHz, 0.5f, 0.002f, 0.2f, 0.07f);
    return finish(mix, 0.5f);
}

SoundBuffer make_menu_music() {
    // Four bars at 80 beats a minute: C major 7, A minor 7, F major 7, G7 with a suspended
    // fourth that resolves in the second half of the bar. A soft pad, a plucked arpeggio and a
    // round bass.
    constexpr int rate = 22050;
    constexpr double beat = 0.75;
    const auto bar = static_cast<std::size_t>(4 * beat * rate);
    std::vector<float> mix(bar * 4, 0.0f);
    auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    const int chords[4][4] = {
        {48, 55, 59, 64}, {45, 52, 55, 60}, {41, 48, 52, 57}, {43, 50, 53, 60}};
    const int arpeggio[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (std::size_t b = 0; b < 4; ++b) {
        const std::size_t start = b * bar;
        for (int k = 1; k < 4; ++k) {
            add_note(mix, rate, start, hz(chords[b][k] + 12), 0.07f, 0.6f, 4.0f, 3.4f, 0.25f);
        }
        add_note(mix, rate, start, hz(chords[b][0]), 0.22f, 0.02f, 0.9f, 1.4f, 0.3f);
        add_note(mix, rate, start + bar / 2, hz(chords[b][0]), 0.16f, 0.02f, 0.9f, 1.4f, 0.3f);
        for (int step = 0; step < 8; ++step) {
            int note = chords[b][arpeggio[step]] + 24;
            if (b == 3 && step >= 4 && note % 12 == 0) {
                note -= 1;  // the suspended fourth falls to the third
            }
            const std::size_t at = start + static_cast<std::size_t>(step) * bar / 8;
            add_note(mix, rate, at, hz(note), step == 0 ? 0.13f : 0.09f, 0.004f, 0.35f, 1.2f,
                     0.15f);
        }
    }
    return finish(mix, 0.55f, rate);
}

std::vector<NamedSound> make_game_sounds() {
    std::vector<NamedSound> sounds;
    sounds.push_back({"engine", make_engine_loop(), true});
    sounds.push_back({"reverse_beep", make_reverse_beep(), true});
    sounds.push_back({"click", make_click(), false});
    sounds.push_back({"crash", make_crash(), false});
    sounds.push_back({"menu_music", make_menu_music(), true});
    sounds.push_back({"parked_chime", make_chime(), false});
    sounds.push_back({"sensor_beep", make_sensor_beep(), false});
    return sounds;
}

}  // namespace kb
