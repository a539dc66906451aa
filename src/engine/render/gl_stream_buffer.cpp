#include "engine/render/gl_stream_buffer.h"

#include <algorithm>
#include <cstring>

namespace kb {

namespace {

// Stretches of changed bytes closer than this go in one call: a call costs more than the
// bytes between.
constexpr std::size_t kMergeGap = 256;

}  // namespace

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

std::vector<std::pair<std::size_t, std::size_t>> GlStreamBuffer::changed_spans(
    const unsigned char* old_bytes, const unsigned char* new_bytes, std::size_t bytes,
    std::size_t gap) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t at = 0;
    while (at < bytes) {
        const auto first = std::mismatch(old_bytes + at, old_bytes + bytes, new_bytes + at).first;
        const auto begin = static_cast<std::size_t>(first - old_bytes);
        if (begin == bytes) {
            break;
        }
        // The stretch ends where `gap` bytes in a row are the same again.
        std::size_t end = begin + 1;
        std::size_t same = 0;
        for (std::size_t i = end; i < bytes && same < gap; ++i) {
            if (old_bytes[i] == new_bytes[i]) {
                ++same;
            } else {
                same = 0;
                end = i + 1;
            }
        }
        spans.emplace_back(begin, end);
        at = end;
    }
    return spans;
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
    last_sent_ = 0;
    for (const auto& [begin, end] : changed_spans(held_.data(), in, bytes, kMergeGap)) {
        glBufferSubData(target, static_cast<GLintptr>(begin), static_cast<GLsizeiptr>(end - begin),
                        in + begin);
        std::memcpy(held_.data() + begin, in + begin, end - begin);
        last_sent_ += end - begin;
    }
}

}  // namespace kb
