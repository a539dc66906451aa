/*
 * Turns the canvas's recorded quads into GL draws in two stages. draw() compares them with the
 * quads the layer already holds, repaints what changed through draw_quads(), then blends the
 * layer's touched tiles onto the framebuffer that was bound when it was called. changed_rect() and
 * touched_tiles() derive those two areas from the quads' bounds. init() has to run before any
 * drawing, while prepare() builds the shader programs once, on demand. draw_shade(), where used,
 * comes before draw() in a frame, and its result tells draw() to leave out the first quad.
 */
#include "engine/render/gl_canvas_renderer.h"

#include "engine/render/gl_shaders.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kb {

namespace {

// position 2, uv 2, colour 4, local 2, shape 3
constexpr int kFloatsPerVertex = 13;

}  // namespace

GlCanvasRenderer::~GlCanvasRenderer() {
    // Each test covers a group of objects made together, so one name stands for the rest; a group
    // that was never made is skipped. The GL context must still be current here.
    if (layer_framebuffer_ != 0) {
        glDeleteFramebuffers(1, &layer_framebuffer_);
        glDeleteTextures(1, &layer_texture_);
    }
    if (tile_vao_ != 0) {
        glDeleteBuffers(1, &tile_vbo_);
        glDeleteVertexArrays(1, &tile_vao_);
    }
    if (vao_ != 0) {
        glDeleteSamplers(1, &image_sampler_);
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
    }
}

bool GlCanvasRenderer::init(std::string* /*error*/) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // 13 floats make 52 bytes from one vertex to the next; the last attribute starts at float 10,
    // byte 40. The offsets below must match the order in which draw_quads() writes its floats.
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    auto attribute = [&](GLuint index, GLint count, int offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
    };
    attribute(0, 2, 0);
    attribute(1, 2, 2);
    attribute(2, 4, 4);
    attribute(3, 2, 8);
    attribute(4, 3, 10);
    glBindVertexArray(0);
    // A sampler object overrides the parameters of whatever texture shares its unit, so images are
    // clamped here without touching the textures' own settings.
    glGenSamplers(1, &image_sampler_);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &tile_vao_);
    glGenBuffers(1, &tile_vbo_);
    glBindVertexArray(tile_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, tile_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

bool GlCanvasRenderer::prepare(std::string* error) {
    // One attempt only: a failure is remembered, so later calls return false without building or
    // logging again, and only the call that did the build writes to `error`.
    if (!programs_tried_) {
        programs_tried_ = true;
        std::string problem;
        programs_ok_ =
            program_.build("canvas", shaders::kCanvasVertex, shaders::kCanvasFragment, &problem) &&
            layer_program_.build("layer", shaders::kLayerVertex, shaders::kLayerFragment, &problem);
        if (programs_ok_) {
            program_.use();
            // Uniforms stay with their program, so the texture unit needs setting just once.
            program_.set("u_texture", 0);
            layer_program_.use();
            layer_program_.set("u_layer", 0);
        } else {
            log_error("The interface cannot be drawn: " + problem);
            if (error != nullptr) {
                *error = problem;
            }
        }
    }
    return programs_ok_;
}

bool GlCanvasRenderer::make_layer(int width, int height) {
    if (layer_framebuffer_ != 0 && layer_width_ == width && layer_height_ == height) {
        return true;
    }
    if (layer_framebuffer_ == 0) {
        glGenFramebuffers(1, &layer_framebuffer_);
        glGenTextures(1, &layer_texture_);
    }
    glBindTexture(GL_TEXTURE_2D, layer_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The layer has one texel per window pixel, so no filtering is wanted. The default minifying
    // filter would also need mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, layer_framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_texture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // After a failure the stored size is zero, so the next frame does not take the early return
    // above but tries again.
    layer_width_ = complete ? width : 0;
    layer_height_ = complete ? height : 0;
    // The new storage has no defined contents, so draw() must repaint all of it.
    layer_valid_ = false;
    return complete;
}

namespace {

bool same_quad(const CanvasQuad& p, const CanvasQuad& q) {
    for (int k = 0; k < 4; ++k) {
        if (p.corners[k] != q.corners[k] || p.uv[k] != q.uv[k]) {
            return false;
        }
    }
    // Images are compared by pointer, not by pixels: another image object counts as a change even
    // if it looks the same.
    return p.color == q.color && p.fill == q.fill && p.image == q.image && p.size == q.size &&
           p.corner_radius == q.corner_radius;
}

// The quad's pixel bounds, a pixel wider each way (a pixel is drawn when its centre is in).
std::array<int, 4> bounds_of(const CanvasQuad& q) {
    Vec2 low = q.corners[0];
    Vec2 high = q.corners[0];
    for (const Vec2& c : q.corners) {
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    // Corners from 10.2 to 20.5 give the bounds 9 to 22.
    return {static_cast<int>(std::floor(low.x)) - 1, static_cast<int>(std::floor(low.y)) - 1,
            static_cast<int>(std::ceil(high.x)) + 1, static_cast<int>(std::ceil(high.y)) + 1};
}

}  // namespace

std::array<int, 4> GlCanvasRenderer::changed_rect(const std::vector<CanvasQuad>& before,
                                                  const std::vector<CanvasQuad>& after, int width,
                                                  int height) {
    // With a quad added or removed, the indices no longer pair up the same quads, so everything
    // counts as changed.
    if (before.size() != after.size()) {
        return {0, 0, width, height};
    }
    // Starts inside out, so the first grow() sets all four sides. If no quad differs it stays that
    // way and ends as the empty result below. There is just one rectangle: two changes far apart
    // also take in what lies between them.
    std::array<int, 4> r{width, height, 0, 0};
    auto grow = [&](const std::array<int, 4>& b) {
        r[0] = std::min(r[0], b[0]);
        r[1] = std::min(r[1], b[1]);
        r[2] = std::max(r[2], b[2]);
        r[3] = std::max(r[3], b[3]);
    };
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!same_quad(before[i], after[i])) {
            grow(bounds_of(before[i]));
            grow(bounds_of(after[i]));
        }
    }
    r[0] = std::max(r[0], 0);
    r[1] = std::max(r[1], 0);
    r[2] = std::min(r[2], width);
    r[3] = std::min(r[3], height);
    // Also reached when the changes lie wholly off the window, where no pixel of the layer can
    // differ.
    if (r[0] >= r[2] || r[1] >= r[3]) {
        return {0, 0, 0, 0};
    }
    return r;
}

std::vector<std::array<int, 4>> GlCanvasRenderer::touched_tiles(std::span<const CanvasQuad> quads,
                                                                int width, int height) {
    // Rounded up, so a partial tile at the edge counts: a width of 100 gives 131 / 32 = 4 columns,
    // the last only 4 pixels wide.
    const int columns = (width + kTile - 1) / kTile;
    const int rows = (height + kTile - 1) / kTile;
    std::vector<char> touched(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                              0);
    for (const CanvasQuad& q : quads) {
        const std::array<int, 4> b = bounds_of(q);
        if (b[2] <= 0 || b[3] <= 0 || b[0] >= width || b[1] >= height) {
            continue;  // wholly off the window
        }
        // Clamped before the division to keep the indices inside `touched`: in a 1280 pixel window
        // a right bound of 1300 becomes 1279 / 32 = 39, the last of 40 columns.
        const int x0 = std::max(0, b[0]) / kTile;
        const int y0 = std::max(0, b[1]) / kTile;
        const int x1 = std::min(width - 1, b[2]) / kTile;
        const int y1 = std::min(height - 1, b[3]) / kTile;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                touched[static_cast<std::size_t>(y * columns + x)] = 1;
            }
        }
    }
    // The rectangles must not overlap: the layer is blended over the frame, and a pixel covered
    // twice would be blended twice.
    std::vector<std::array<int, 4>> tiles;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (touched[static_cast<std::size_t>(y * columns + x)] == 0) {
                continue;
            }
            // Runs of touched tiles along a row go as one rectangle.
            int end = x + 1;
            while (end < columns && touched[static_cast<std::size_t>(y * columns + end)] != 0) {
                ++end;
            }
            // Touched tiles 2 to 4 leave `end` at 5 and give x from 64 to 160; at the window's
            // edge the minimum cuts the last tile short.
            tiles.push_back({x * kTile, y * kTile, std::min(width, end * kTile),
                             std::min(height, (y + 1) * kTile)});
            // The tile at `end` is untouched or past the row, so the loop's own step may skip it.
            x = end;
        }
    }
    return tiles;
}

bool GlCanvasRenderer::is_shade(const std::vector<CanvasQuad>& quads, int width, int height) {
    if (quads.empty()) {
        return false;
    }
    // The corners can be compared exactly, since draw_rect() computes matching coordinates of an
    // unrotated rectangle from the same terms.
    const CanvasQuad& q = quads.front();
    const Vec2* c = q.corners;
    // Unrotated, square-cornered and over every pixel of the window.
    const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y &&
                         c[3].x == c[0].x && c[0].x < c[1].x && c[0].y < c[3].y;
    // An opaque quad is not a shade and stays in the layer like any other.
    return q.fill == CanvasQuad::Fill::Color && q.corner_radius <= 0.0f && upright &&
           c[0].x <= 0.0f && c[0].y <= 0.0f && c[2].x >= static_cast<float>(width) &&
           c[2].y >= static_cast<float>(height) && q.color.w > 0.0f && q.color.w < 1.0f;
}

bool GlCanvasRenderer::draw_shade(Canvas2D& canvas, int width, int height, int target_width,
                                  int target_height) {
    // A caller that gets true has to pass it on to draw() as `shade_drawn`, or the shade is laid a
    // second time.
    if (!is_shade(canvas.quads(), width, height) || !prepare(nullptr)) {
        return false;
    }
    draw_quads(canvas, width, height, 0, 1, target_width, target_height);
    return true;
}

int GlCanvasRenderer::draw(Canvas2D& canvas, int width, int height, bool shade_drawn) {
    const auto& quads = canvas.quads();
    redrew_ = false;
    // Tested again here, so that a wrong flag cannot drop an ordinary first quad.
    shade_drawn = shade_drawn && is_shade(quads, width, height);
    const std::size_t first = shade_drawn ? 1 : 0;
    if (quads.empty() || !prepare(nullptr)) {
        // Forgetting the quads also lets go of their images; the next frame with quads repaints
        // the whole layer.
        layer_quads_.clear();
        layer_valid_ = false;
        return 0;
    }
    // make_layer() and the repaint bind the layer's framebuffer, so the caller's, which need not
    // be the window's, is noted first and bound again afterwards.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (!make_layer(width, height)) {
        // No layer to keep (the driver refused it): straight onto the frame, as before.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        redrew_ = true;
        return draw_quads(canvas, width, height, first);
    }
    int calls = 0;
    // A glyph quad holds only a place in the atlas, so equal quads may show other letters once the
    // atlas has changed. A new revision therefore repaints everything.
    const unsigned atlas_revision = canvas.atlas().revision();
    // What of the layer to draw again: nothing, the part where quads changed (a label's new
    // text, a pressed button), or all of it.
    std::array<int, 4> redraw{0, 0, width, height};
    if (layer_valid_ && atlas_revision == layer_atlas_revision_ &&
        layer_without_shade_ == shade_drawn) {
        redraw = changed_rect(layer_quads_, quads, width, height);
    }
    // With an empty rectangle the layer, its quads and its tile vertices all stay as the last
    // repaint left them.
    if (redraw[0] < redraw[2]) {
        glBindFramebuffer(GL_FRAMEBUFFER, layer_framebuffer_);
        glViewport(0, 0, width, height);
        const bool part = redraw != std::array<int, 4>{0, 0, width, height};
        if (part) {
            // Every quad is drawn again, but only into that rectangle.
            glEnable(GL_SCISSOR_TEST);
            glScissor(redraw[0], redraw[1], redraw[2] - redraw[0], redraw[3] - redraw[1]);
        }
        // Cleared to fully transparent, so that pixels without a quad let the frame show through.
        // The scissor limits the clear as well, which keeps the rest of the layer intact.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        calls += draw_quads(canvas, width, height, first);
        // Must be off before the layer is laid over the frame, or only the changed part would
        // appear.
        glDisable(GL_SCISSOR_TEST);
        // The copy shares ownership of the images, so none can be freed and its address reused by
        // a new image that same_quad() would then take for the old one.
        layer_quads_ = quads;
        layer_without_shade_ = shade_drawn;
        layer_atlas_revision_ = canvas.atlas().revision();
        layer_valid_ = true;
        redrew_ = true;
        std::vector<float> corners;
        // All the quads in the layer count here, not just the changed ones, because the tiles
        // serve later frames too. A shade already drawn is left out, as it would touch every tile.
        const std::span<const CanvasQuad> rest(quads.data() + first, quads.size() - first);
        for (const auto& t : touched_tiles(rest, width, height)) {
            const auto x0 = static_cast<float>(t[0]);
            const auto y0 = static_cast<float>(t[1]);
            const auto x1 = static_cast<float>(t[2]);
            const auto y1 = static_cast<float>(t[3]);
            corners.insert(corners.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
        glBindBuffer(GL_ARRAY_BUFFER, tile_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)),
                     corners.data(), GL_STATIC_DRAW);
        // Two floats a vertex: one rectangle adds 12 floats, so 6 vertices.
        tile_vertices_ = static_cast<GLsizei>(corners.size() / 2);
    }
    // The layer over the frame: its colours are already multiplied by their coverage.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // White at alpha 0.5 is stored in the layer as colour 0.5, alpha 0.5; over a frame value of
    // 0.2 it gives 0.5 + 0.5 * 0.2 = 0.6. Multiplying by alpha again would darken it.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    layer_program_.use();
    layer_program_.set("u_viewport", Vec2(static_cast<float>(width), static_cast<float>(height)));
    glActiveTexture(GL_TEXTURE0);
    // An image sampler left on the unit would override the layer's nearest filtering.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, layer_texture_);
    glBindVertexArray(tile_vao_);
    glDrawArrays(GL_TRIANGLES, 0, tile_vertices_);
    glBindVertexArray(0);
    // Left bound, the layer would still sit on unit 0 when the next frame draws into it: the
    // browser refuses every such draw (a texture read while it is drawn to), so plain fills
    // drawn before the first image or letter would go missing.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    // Depth writes go back on, since a later clear of the depth buffer would otherwise do nothing.
    // Depth test and culling are left off.
    glDepthMask(GL_TRUE);
    return calls + 1;
}

int GlCanvasRenderer::draw_quads(Canvas2D& canvas, int width, int height, std::size_t from,
                                 std::size_t last, int target_width, int target_height) {
    const auto& all = canvas.quads();
    // `last` is cut to the list first and `from` to `last` after it, so the unsigned difference
    // cannot wrap; the default SIZE_MAX becomes the number of quads.
    last = std::min(last, all.size());
    from = std::min(from, last);
    const std::span<const CanvasQuad> quads(all.data() + from, last - from);
    vertices_.clear();
    vertices_.reserve(quads.size() * 6 * kFloatsPerVertex);
    // Two triangles that share the diagonal from bottom-left to top-right.
    static constexpr int kCorner[6] = {0, 1, 2, 0, 2, 3};
    for (const CanvasQuad& q : quads) {
        // Positions measured from the quad's centre, taken before rotation, so that corner
        // rounding turns with the quad.
        const Vec2 half = 0.5f * q.size;
        const Vec2 local[4] = {
            {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        for (int k : kCorner) {
            const float v[kFloatsPerVertex] = {q.corners[k].x, q.corners[k].y, q.uv[k].x, q.uv[k].y,
                                               q.color.x,      q.color.y,      q.color.z, q.color.w,
                                               local[k].x,     local[k].y,     half.x,    half.y,
                                               q.corner_radius};
            vertices_.insert(vertices_.end(), v, v + kFloatsPerVertex);
        }
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has a factor of its own so that it adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75. With the colour's factor it would be 0.5, and the layer would hide too little of
    // the frame.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The quads' corners are the window's pixels, whatever size the target drawn into.
    glViewport(0, 0, target_width > 0 ? target_width : width,
               target_height > 0 ? target_height : height);
    program_.use();
    program_.set("u_viewport", Vec2(static_cast<float>(width), static_cast<float>(height)));
    glBindVertexArray(vao_);
    // The vertex array does not remember this binding, and the upload below goes to whichever
    // buffer is bound.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                 vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // Plain fills read no texture, but whatever sits on unit 0 must not be the target drawn to.
    glBindTexture(GL_TEXTURE_2D, 0);

    int calls = 0;
    std::size_t begin = 0;
    while (begin < quads.size()) {
        // A run of quads that draw with the same fill and texture.
        const CanvasQuad& first = quads[begin];
        // Only neighbours are joined, which keeps the drawing order: image, text, same image takes
        // three calls. Plain fills and glyphs carry no image, so their runs break only where the
        // fill changes.
        std::size_t end = begin + 1;
        while (end < quads.size() && quads[end].fill == first.fill &&
               quads[end].image == first.image) {
            ++end;
        }
        int fill = 0;
        if (first.fill == CanvasQuad::Fill::PixelImage) {
            fill = 1;
            glBindTexture(GL_TEXTURE_2D, textures_.get(first.image));
            glBindSampler(0, image_sampler_);
        } else if (first.fill == CanvasQuad::Fill::Glyph) {
            fill = 2;
            // No sampler here, so the atlas texture's own parameters apply.
            glBindSampler(0, 0);
            glBindTexture(GL_TEXTURE_2D, textures_.atlas(canvas.atlas()));
        }
        program_.set("u_fill", fill);
        // Six vertices a quad: a run of quads 2 and 3 starts at vertex 12 and draws 12.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(begin * 6),
                     static_cast<GLsizei>((end - begin) * 6));
        ++calls;
        begin = end;
    }
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace kb
