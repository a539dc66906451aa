/*
 * Keeps an off-screen colour and depth target and lays it over another framebuffer with one
 * three-vertex draw. A frame calls bind(), renders the scene, then calls present(), which relies
 * on the size bind() stored. The target is remade when that size changes, while the program and
 * vertex array are made once by prepare(). Two flags make failure final: failed_ for the target,
 * and program_failed_ for the program, after which present() only copies.
 */
#include "engine/render/gl_edge_smoothing.h"

#include "engine/core/log.h"
#include "engine/render/gl_shaders.h"

namespace kb {

GlEdgeSmoothing::~GlEdgeSmoothing() {
    release();
    if (vao_ != 0) {
        glDeleteVertexArrays(1, &vao_);
    }
}

// The three objects are made together, so framebuffer_ alone tells whether they exist. Zeroing the
// names makes a second call harmless and makes the next bind() build a new target.
void GlEdgeSmoothing::release() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
    }
    framebuffer_ = color_ = depth_ = 0;
}

void GlEdgeSmoothing::prepare() {
    // finish() leaves the id at 0 after a failure, so without program_failed_ each bind() would
    // start the same broken program again.
    if (!program_.started() && program_.id() == 0 && !program_failed_) {
        program_.start("edge smoothing", shaders::kEdgeSmoothVertex, shaders::kEdgeSmoothFragment);
        glGenVertexArrays(1, &vao_);
    }
}

void GlEdgeSmoothing::finish_prepared() {
    if (program_.started()) {
        std::string error;
        if (!program_.finish(&error)) {
            log_error(error);
            program_failed_ = true;
        }
    }
}

// A failed target is not tried again, at this size or another. On success the target is left bound
// for the caller to draw into.
bool GlEdgeSmoothing::bind(int width, int height) {
    if (failed_) {
        return false;
    }
    prepare();
    if (framebuffer_ == 0 || width != width_ || height != height_) {
        release();
        width_ = width;
        height_ = height;
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &color_);
        glGenRenderbuffers(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // Bilinear: the pass reads between texels both to follow edges and to scale up.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // Can only be asked once both attachments are in place; a refused format or size shows up
        // here.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_info("The 3D view cannot be drawn for edge smoothing here; drawing it without");
            release();
            failed_ = true;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void GlEdgeSmoothing::present(GLuint window, int width, int height) {
    // Where ready() cannot tell, it returns true and finish() waits here; otherwise a program
    // still building is left for a later frame.
    if (program_.started() && program_.ready()) {
        std::string error;
        if (!program_.finish(&error)) {
            log_error(error);
            program_failed_ = true;
        }
    }
    const bool smooth = !program_failed_ && program_.id() != 0 && !program_.started();
    if (!smooth) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
        // A 1280x720 target on a 1280x720 window maps texel to pixel, so nearest copies it
        // exactly; on 1920x1080 linear filtering smooths the scaling.
        const bool same_size = width == width_ && height == height_;
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          same_size ? GL_NEAREST : GL_LINEAR);
        // The blit left the read binding on framebuffer_; this points both bindings at the window.
        glBindFramebuffer(GL_FRAMEBUFFER, window);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    program_.use();
    program_.set("u_scene", 0);
    // One texel's step in texture coordinates, from the target's size and not the window's: 1280
    // wide gives 0.00078125.
    program_.set("u_texel",
                 Vec2(1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Not left bound: the next frame draws into this texture, and a browser refuses any draw
    // while the target it writes is bound for reading.
    glBindTexture(GL_TEXTURE_2D, 0);
    // Depth writes and the depth test are turned back on; blending and culling stay off for
    // whoever draws next.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace kb
