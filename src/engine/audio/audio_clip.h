#pragma once
// A sound: a name, a length and, when the sound output has made or loaded them, its samples.
// The model of what plays needs only the name and the length; the output plays the samples.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kb {

struct AudioClip {
    AudioClip(std::string clip_name, float length)
        : name(std::move(clip_name)), length_seconds(length) {}

    std::string name;
    float length_seconds = 0.0f;
    // Mono or interleaved signed 16-bit samples; empty until the output provides them.
    std::vector<std::int16_t> samples;
    int sample_rate = 44100;
    int channels = 1;

    // The length of the samples when there are any, else the declared length.
    float length() const;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

inline AudioClipPtr make_clip(const std::string& name, float length_seconds) {
    return std::make_shared<const AudioClip>(name, length_seconds);
}

}  // namespace kb
