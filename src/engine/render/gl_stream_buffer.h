#pragma once
// A GL buffer refilled every frame from memory, that sends only what changed since the last
// fill: each stretch of bytes that differs (stretches close together go as one). A scene's
// instances are gathered each frame, but most of them (the ground, the walls, the parked
// cars) are where they were, so most frames send a few hundred bytes instead of the whole
// buffer, however many unmoving pieces the level has. That matters most in a browser, where
// every byte sent is copied and checked again.
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/render/gl_api.h"

namespace kb {

class GlStreamBuffer {
  public:
    GlStreamBuffer() = default;
    ~GlStreamBuffer();
    GlStreamBuffer(const GlStreamBuffer&) = delete;
    GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

    // Makes the GL buffer (with the GL context current); until then id() is 0.
    void create();
    GLuint id() const { return id_; }
    // Binds the buffer to `target` and makes its contents `bytes` bytes from `data`.
    void fill(GLenum target, const void* data, std::size_t bytes);
    // The bytes sent by the last fill (how much was sent, for tests and figures).
    std::size_t last_sent() const { return last_sent_; }
    // Where the last fill's bytes differed from the fill before, as [begin, end) offsets,
    // given the old contents and the new of the same size. Stretches less than `gap` bytes
    // apart are merged.
    static std::vector<std::pair<std::size_t, std::size_t>> changed_spans(
        const unsigned char* old_bytes, const unsigned char* new_bytes, std::size_t bytes,
        std::size_t gap);

  private:
    GLuint id_ = 0;
    std::vector<unsigned char> held_;  // what the GL buffer holds
    std::size_t last_sent_ = 0;
};

}  // namespace kb
