/*
 * Keeps a colour and a depth renderbuffer behind one framebuffer, and blits the colour onto the
 * window's framebuffer. A frame calls bind(), draws, then calls present(), which reads the size
 * and sample count bind() stored. The first multisampled present() tests whether the driver
 * resolves straight into the window, and the answer holds for the object's life. Where it does
 * not, the image goes through a second, single-sample framebuffer, made on first need and freed
 * along with the main one.
 */
#include "engine/render/gl_scene_target.h"

#include "engine/core/log.h"

namespace kb {

// The deletes in release() need the GL context still current, so a target that was bound must be
// destroyed before its context.
GlSceneTarget::~GlSceneTarget() {
    release();
}

void GlSceneTarget::release() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        GLuint buffers[2] = {color_, depth_};
        glDeleteRenderbuffers(2, buffers);
    }
    if (plain_framebuffer_ != 0) {
        glDeleteFramebuffers(1, &plain_framebuffer_);
        glDeleteRenderbuffers(1, &plain_color_);
    }
    // Zero marks a name as not made: a second release() does nothing, and the next bind() builds
    // afresh.
    framebuffer_ = color_ = depth_ = plain_framebuffer_ = plain_color_ = 0;
}

bool GlSceneTarget::bind(int width, int height, int samples) {
    if (failed_) {
        return false;
    }
    // Going from 4 samples to 0 at an unchanged size also remakes the target, since renderbuffer
    // storage fixes both.
    if (framebuffer_ == 0 || width != width_ || height != height_ || samples != samples_) {
        release();
        width_ = width;
        height_ = height;
        samples_ = samples;
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                         height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_info(
                "The 3D view cannot be drawn at its own resolution here; drawing it "
                "straight to the window");
            release();
            // Stays set, so later calls return false at once, without another attempt or log line,
            // whatever size they ask for.
            failed_ = true;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void GlSceneTarget::present(GLuint window, int width, int height) {
    if (samples_ > 0 && !direct_resolve_works_) {
        resolve_through_plain_target(window, width, height);
        return;
    }
    if (samples_ > 0 && !direct_resolve_checked_) {
        // The count is bounded because a lost context may go on reporting errors without end.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
            // Errors of earlier calls must not count against the resolve.
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    // Samples resolve at the same size; a smaller view is scaled up smoothly.
    const bool same_size = width == width_ && height == height_;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same_size ? GL_NEAREST : GL_LINEAR);
    if (samples_ > 0 && !direct_resolve_checked_) {
        direct_resolve_checked_ = true;
        // A blit that raises an error copies nothing, so this same frame is sent again by the
        // other route.
        if (glGetError() != GL_NO_ERROR) {
            direct_resolve_works_ = false;
            resolve_through_plain_target(window, width, height);
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, window);
}

void GlSceneTarget::resolve_through_plain_target(GLuint window, int width, int height) {
    if (plain_framebuffer_ == 0) {
        glGenFramebuffers(1, &plain_framebuffer_);
        glGenRenderbuffers(1, &plain_color_);
        glBindFramebuffer(GL_FRAMEBUFFER, plain_framebuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, plain_color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  plain_color_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plain_framebuffer_);
    // Equal rectangles and RGBA8 on both sides meet the strictest rules for a resolve.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, plain_framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    // The source now has one sample a pixel, so the window's size may differ.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, window);
}

}  // namespace kb
