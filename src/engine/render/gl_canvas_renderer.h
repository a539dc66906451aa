#pragma once
// Draws the canvas's quads over the 3D view in order, batching runs that share a texture.
// Backend-only header.
#include <vector>

#include "engine/render/canvas_2d.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_texture_cache.h"

namespace kb {

class GlCanvasRenderer {
  public:
    explicit GlCanvasRenderer(GlTextureCache& textures) : textures_(textures) {}
    GlCanvasRenderer(const GlCanvasRenderer&) = delete;
    GlCanvasRenderer& operator=(const GlCanvasRenderer&) = delete;
    ~GlCanvasRenderer();

    bool init(std::string* error);
    // Returns the number of draw calls.
    int draw(Canvas2D& canvas, int width, int height);

  private:
    GlTextureCache& textures_;
    GlProgram program_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint image_sampler_ = 0;  // UI images do not repeat at their edges
    std::vector<float> vertices_;
};

}  // namespace kb
