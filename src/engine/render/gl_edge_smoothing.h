#pragma once
// The 3D view drawn into a colour texture and laid onto the window through an edge-smoothing
// pass: where the brightness steps sharply across a few pixels (the edge of a car against the
// asphalt, a wall's top against the sky), the pixel is blended along the edge, so stair-steps
// soften without drawing any pixel more than once. It scales a smaller view up in the same
// pass. For quality levels with no samples per pixel. Backend-only header.
#include "engine/render/gl_api.h"

#include "engine/render/gl_program.h"

namespace kb {

class GlEdgeSmoothing {
  public:
    GlEdgeSmoothing() = default;
    GlEdgeSmoothing(const GlEdgeSmoothing&) = delete;
    GlEdgeSmoothing& operator=(const GlEdgeSmoothing&) = delete;
    ~GlEdgeSmoothing();

    // Starts the pass's program (without waiting), and waits for it: both while the game
    // builds its programs before the menu, so that a quality with smoothing builds none later.
    void prepare();
    void finish_prepared();
    // Binds a target of `width` x `height` (a colour texture and a depth buffer), made or
    // remade as needed; false if the driver cannot make it (then the caller draws another way).
    bool bind(int width, int height);
    // Draws the target onto framebuffer `window` of `width` x `height`, smoothing its edges,
    // and binds that. Until the pass's program is built (it is started on the first bind, after
    // the first frame) the target is copied over unsmoothed.
    void present(GLuint window, int width, int height);

  private:
    void release();

    GLuint framebuffer_ = 0;
    GLuint color_ = 0;  // texture
    GLuint depth_ = 0;  // renderbuffer
    GLuint vao_ = 0;
    GlProgram program_;
    bool program_failed_ = false;
    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
};

}  // namespace kb
