#pragma once
// An offscreen colour and depth target for the 3D view, at its own resolution and samples
// per pixel, copied onto the window's framebuffer (resolving the samples, or scaling up
// with smoothing) before the interface is drawn over it at full resolution. Backend-only
// header.
#include "engine/render/gl_api.h"

namespace kb {

class GlSceneTarget {
  public:
    GlSceneTarget() = default;
    GlSceneTarget(const GlSceneTarget&) = delete;
    GlSceneTarget& operator=(const GlSceneTarget&) = delete;
    ~GlSceneTarget();

    // Binds a target of `width` x `height` with `samples` a pixel, made or remade as needed;
    // false if the driver cannot make it (then draw straight to the window instead).
    bool bind(int width, int height, int samples);
    // Copies the target onto framebuffer `window` of `width` x `height` and binds that.
    void present(GLuint window, int width, int height);

  private:
    void release();
    // A plain target of the same size and format, for drivers that resolve samples only
    // between targets of one format (the window's may differ).
    void resolve_through_plain_target(GLuint window, int width, int height);

    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    GLuint plain_framebuffer_ = 0;
    GLuint plain_color_ = 0;
    bool direct_resolve_checked_ = false;
#ifdef __EMSCRIPTEN__
    // A browser's page buffer never takes a resolve straight from samples (its size and
    // format differ, and it may have samples of its own): go through the plain target.
    bool direct_resolve_works_ = false;
#else
    bool direct_resolve_works_ = true;
#endif
    int width_ = 0;
    int height_ = 0;
    int samples_ = -1;
    bool failed_ = false;
};

}  // namespace kb
