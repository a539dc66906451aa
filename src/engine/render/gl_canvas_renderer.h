#pragma once
// Draws the canvas's quads over the 3D view in order, batching runs that share a texture.
// The quads go into a layer of their own, drawn again only in a frame whose quads differ from
// the last frame's (a label's text, a pressed button, something moving); every frame lays the
// layer over the window, only in the tiles that hold something. Backend-only header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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

    // Makes the buffers; the programs are built by prepare() or by the first draw with quads.
    bool init(std::string* error);
    // Builds the programs now; false with the reason (also logged) when they cannot be.
    bool prepare(std::string* error);
    // Returns the number of draw calls. With `shade_drawn`, the canvas's first quad is a
    // shade over the whole window (see is_shade()) that draw_shade() has already laid over
    // the 3D view: the layer holds the rest, and only the tiles the rest reaches are laid
    // over the window.
    int draw(Canvas2D& canvas, int width, int height, bool shade_drawn = false);
    // Whether the canvas starts with a shade: a plain, see-through colour over the whole
    // window, with nothing under it (a menu dims the 3D view behind its buttons so).
    static bool is_shade(const std::vector<CanvasQuad>& quads, int width, int height);
    // Lays that shade over the bound framebuffer of `target_width` x `target_height` (the
    // 3D view at its own resolution, before it is scaled up to the window of `width` x
    // `height`): the same colours as laying it over the window after the scale-up, since a
    // scale-up blends neighbours and the shade is the same everywhere, on fewer pixels and
    // without the whole window's tiles. False where it cannot (then nothing is drawn).
    bool draw_shade(Canvas2D& canvas, int width, int height, int target_width, int target_height);
    // Whether the last draw drew the quads again (false: the layer was kept as it was).
    bool redrew() const { return redrew_; }

    // The window split into tiles of this many pixels a side; those that any quad's bounds
    // reach are the ones laid over the window.
    static constexpr int kTile = 32;
    // The tiles the quads reach, as [x0, y0, x1, y1] pixel rectangles clipped to the window.
    static std::vector<std::array<int, 4>> touched_tiles(std::span<const CanvasQuad> quads,
                                                         int width, int height);
    // The pixel rectangle [x0, y0, x1, y1] that holds every pixel the change from `before` to
    // `after` can alter (the old and new bounds of each quad that differs), clipped to the
    // window; empty (x0 >= x1) when nothing differs, the whole window when the number of
    // quads changed.
    static std::array<int, 4> changed_rect(const std::vector<CanvasQuad>& before,
                                           const std::vector<CanvasQuad>& after, int width,
                                           int height);

  private:
    // Makes the layer's texture and framebuffer for this size; false if it cannot.
    bool make_layer(int width, int height);
    // The quads from `from` to before `last`, for a window of `width` x `height`, into a
    // framebuffer of `target_width` x `target_height` (0: the window's size).
    int draw_quads(Canvas2D& canvas, int width, int height, std::size_t from = 0,
                   std::size_t last = SIZE_MAX, int target_width = 0, int target_height = 0);

    GlTextureCache& textures_;
    GlProgram program_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint image_sampler_ = 0;  // UI images do not repeat at their edges
    std::vector<float> vertices_;
    // The layer and what is in it.
    GlProgram layer_program_;
    bool programs_tried_ = false;
    bool programs_ok_ = false;
    GLuint layer_texture_ = 0;
    GLuint layer_framebuffer_ = 0;
    GLuint tile_vao_ = 0;
    GLuint tile_vbo_ = 0;
    int layer_width_ = 0;
    int layer_height_ = 0;
    bool layer_valid_ = false;
    bool redrew_ = false;
    unsigned layer_atlas_revision_ = 0;
    std::vector<CanvasQuad> layer_quads_;
    bool layer_without_shade_ = false;  // the layer leaves out the canvas's shade
    GLsizei tile_vertices_ = 0;
};

}  // namespace kb
