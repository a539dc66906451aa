#pragma once
// An offscreen colour and depth target for the 3D view, at its own resolution and samples
// per pixel, copied onto the window's framebuffer (resolving the samples, or scaling up
// with smoothing) before the interface is drawn over it at full resolution. Backend-only
// header.
#include <epoxy/gl.h>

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

    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = -1;
    bool failed_ = false;
};

}  // namespace kb
