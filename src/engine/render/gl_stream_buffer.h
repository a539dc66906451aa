#pragma once
// A GL buffer refilled every frame from memory, that sends only what changed since the last
// fill: the bytes from the first that differs to the last that differs. A scene's batch is
// rebuilt each frame, but most of it (the ground, the walls, the parked cars) is where it was,
// so most frames send a few kilobytes instead of the whole batch. That matters most in a
// browser, where every byte sent is copied and checked again.
#include <cstddef>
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

  private:
    GLuint id_ = 0;
    std::vector<unsigned char> held_;  // what the GL buffer holds
    std::size_t last_sent_ = 0;
};

}  // namespace kb
