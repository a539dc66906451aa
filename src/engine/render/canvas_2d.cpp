/*
 * Records rectangles and text as quads in window pixels, for a renderer to draw later.
 * begin_frame() fixes the scale that the frame's drawing and measuring depend on, so it has to
 * come first. draw_rect() and draw_text() then append to one list, and the order of calls decides
 * what lies on top. Text passes through layout_text(), which works in pixels on the shared glyph
 * atlas; measure_text() runs the same layout and divides the result back to reference units.
 */
#include "engine/render/canvas_2d.h"

#include <algorithm>
#include <cmath>

namespace kb {

void Canvas2D::begin_frame(int pixel_width, int pixel_height) {
    // At least one pixel each way: a window of size zero would make scale_ zero and the division
    // for size_ meaningless.
    pixel_size_ = {static_cast<float>(std::max(pixel_width, 1)),
                   static_cast<float>(std::max(pixel_height, 1))};
    // The smaller ratio wins: a 1920 x 1440 window gives min(1.5, 2) = 1.5, so size_ becomes 1280
    // x 960.
    scale_ = std::min(pixel_size_.x / kReferenceWidth, pixel_size_.y / kReferenceHeight);
    size_ = pixel_size_ / scale_;
    quads_.clear();
    covered_ = false;
    atlas_.begin_frame();
}

void Canvas2D::draw_rect(const Rect& rect, const QuadStyle& style) {
    if (rect.width == 0 || rect.height == 0 || style.color.w <= 0.0f) {
        return;
    }
    CanvasQuad q;
    const Vec2 origin = to_pixels({rect.x, rect.y});
    const Vec2 size = to_pixels({rect.width, rect.height});
    const Vec2 pivot = origin + size * style.pivot;
    const Vec2 local[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
    const float a = glm::radians(style.rotation);
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
        // Turned as an offset from the pivot: at 90 degrees (10, 0) becomes (0, 10),
        // counter-clockwise with y up.
        const Vec2 d = origin + local[i] - pivot;
        q.corners[i] = pivot + Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    }
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {1, 0};
    q.uv[3] = {0, 0};
    q.color = style.color;
    // A negative width or height passes the test at the top and mirrors the quad, but the size
    // used for rounding must be positive.
    q.size = glm::abs(size);
    // Capped at half the shorter side: a 100 x 40 pixel quad rounds by at most 20.
    q.corner_radius = std::min(style.corner_radius * scale_, 0.5f * std::min(q.size.x, q.size.y));
    if (style.texture && !style.texture->empty()) {
        q.fill = CanvasQuad::Fill::PixelImage;
        q.image = style.texture;
    }
    quads_.push_back(std::move(q));
}

namespace {

int pixel_size_for(float size, float scale) {
    // Whole pixels, never below one: size 24 at scale 1.5 gives 36.
    return std::max(1, static_cast<int>(std::lround(size * scale)));
}

}  // namespace

void Canvas2D::draw_text(std::string_view utf8, const Rect& rect, const TextStyle& style) {
    if (utf8.empty() || style.color.w <= 0.0f) {
        return;
    }
    const int px = pixel_size_for(style.size, scale_);
    const Vec2 origin = to_pixels({rect.x, rect.y});
    const Vec2 size = to_pixels({rect.width, rect.height});
    const TextLayout layout =
        layout_text(atlas_, utf8, style.weight, px, style.line_spacing, style.wrap ? size.x : 0.0f,
                    {origin.x, origin.y, size.x, size.y}, style.align);
    const float inv = 1.0f / static_cast<float>(atlas_.size());
    for (const PlacedGlyph& pg : layout.glyphs) {
        const Glyph& g = *pg.glyph;
        CanvasQuad q;
        q.fill = CanvasQuad::Fill::Glyph;
        q.color = style.color;
        const float w = static_cast<float>(g.width);
        const float h = static_cast<float>(g.height);
        q.corners[0] = pg.origin;
        q.corners[1] = pg.origin + Vec2(w, 0);
        q.corners[2] = pg.origin + Vec2(w, h);
        q.corners[3] = pg.origin + Vec2(0, h);
        const float u0 = static_cast<float>(g.x) * inv;
        const float u1 = static_cast<float>(g.x + g.width) * inv;
        const float v0 = static_cast<float>(g.y) * inv;
        const float v1 = static_cast<float>(g.y + g.height) * inv;
        q.uv[0] = {u0, v1};
        q.uv[1] = {u1, v1};
        q.uv[2] = {u1, v0};
        q.uv[3] = {u0, v0};
        q.size = {w, h};
        quads_.push_back(std::move(q));
    }
}

Vec2 Canvas2D::measure_text(std::string_view utf8, const TextStyle& style, float max_width) {
    const int px = pixel_size_for(style.size, scale_);
    const TextLayout layout = layout_text(atlas_, utf8, style.weight, px, style.line_spacing,
                                          max_width * scale_, {0, 0, 0, 0}, style.align);
    return layout.size / scale_;
}

}  // namespace kb
