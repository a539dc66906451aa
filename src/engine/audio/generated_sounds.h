#pragma once
// The game's sounds, made by code when the game starts (there are no sound files): the
// engine loop, the reverse beep, a button click, a crash, a gentle menu tune, the
// parked chime and the parking sensor's beep.
#include <cstdint>
#include <string>
#include <vector>

namespace kb {

// Mono 16-bit samples.
struct SoundBuffer {
    int sample_rate = 44100;
    std::vector<std::int16_t> samples;
    float seconds() const {
        return sample_rate > 0 ? static_cast<float>(samples.size()) / sample_rate : 0.0f;
    }
};

// An engine note meant to loop with no seam, whose pitch is varied from about 0.2 (idle
// chug) to 3 (high revs). At pitch 1 its firing pulses come at kEngineFiringHz.
SoundBuffer make_engine_loop();
constexpr float kEngineFiringHz = 63.0f;
// One beep and the pause after it; looped it beeps on and on, as a reversing vehicle does.
SoundBuffer make_reverse_beep();
constexpr float kReverseBeepHz = 1250.0f;
SoundBuffer make_click();
SoundBuffer make_crash();
// A bright rising chime for a car that has come to rest in its bay.
SoundBuffer make_chime();
// One short beep of a parking sensor.
SoundBuffer make_sensor_beep();
constexpr float kSensorBeepHz = 1900.0f;
// A calm tune of a few bars that loops with no seam.
SoundBuffer make_menu_music();

struct NamedSound {
    // "engine", "reverse_beep", "click", "crash", "menu_music", "parked_chime", "sensor_beep"
    std::string name;
    SoundBuffer sound;
    bool loops = false;  // made to be looped
};

// Every generated sound, by the name the game's clips use.
std::vector<NamedSound> make_game_sounds();

}  // namespace kb
