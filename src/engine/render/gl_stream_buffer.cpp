#include "engine/render/gl_stream_buffer.h"

#include <algorithm>
#include <cstring>

namespace kb {

void GlStreamBuffer::create() {
    if (id_ == 0) {
        glGenBuffers(1, &id_);
    }
}

GlStreamBuffer::~GlStreamBuffer() {
    if (id_ != 0) {
        glDeleteBuffers(1, &id_);
    }
}

void GlStreamBuffer::fill(GLenum target, const void* data, std::size_t bytes) {
    glBindBuffer(target, id_);
    const auto* in = static_cast<const unsigned char*>(data);
    if (bytes != held_.size()) {
        // A new size: the whole buffer again.
        glBufferData(target, static_cast<GLsizeiptr>(bytes), bytes > 0 ? data : nullptr,
                     GL_DYNAMIC_DRAW);
        held_.assign(in, in + bytes);
        last_sent_ = bytes;
        return;
    }
    const auto first = std::mismatch(held_.begin(), held_.end(), in).first;
    if (first == held_.end()) {
        last_sent_ = 0;
        return;
    }
    const std::size_t begin = static_cast<std::size_t>(first - held_.begin());
    std::size_t end = bytes;
    while (end > begin && held_[end - 1] == in[end - 1]) {
        --end;
    }
    glBufferSubData(target, static_cast<GLintptr>(begin), static_cast<GLsizeiptr>(end - begin),
                    in + begin);
    std::memcpy(held_.data() + begin, in + begin, end - begin);
    last_sent_ = end - begin;
}

}  // namespace kb
