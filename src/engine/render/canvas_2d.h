#pragma once
// The 2D layer drawn over the 3D view: rectangles (coloured, textured, rotated, rounded)
// and text, laid out in a 1280 x 720 reference resolution. The canvas is scaled so that the
// whole reference rectangle fits the window; on a window of another shape the canvas is
// wider or taller than 1280 x 720 (size() tells by how much) and the UI anchors to its
// edges. Coordinates are reference units with the origin at the bottom-left and y up.
// Drawing only records quads; the renderer draws them in order at the end of the frame.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/pixel_image.h"
#include "engine/render/text_layout.h"

namespace kb {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct TextStyle {
    float size = 24.0f;  // em size in reference units
    Vec4 color{0.1f, 0.1f, 0.1f, 1.0f};
    TextAlign align = TextAlign::MiddleCenter;
    FontWeight weight = FontWeight::Regular;
    bool wrap = true;  // break lines between words to fit the rect's width
    float line_spacing = 1.0f;
};

struct QuadStyle {
    Vec4 color{1.0f};  // multiplied with the texture; alpha blends
    std::shared_ptr<const PixelImage> texture;
    float rotation = 0.0f;       // degrees, counter-clockwise on screen
    Vec2 pivot{0.5f, 0.5f};      // turning point, as a fraction of the rect
    float corner_radius = 0.0f;  // reference units
};

// One quad as the renderer draws it, in window pixels (origin bottom-left, y up).
struct CanvasQuad {
    enum class Fill { Color, PixelImage, Glyph };
    Vec2 corners[4];  // bottom-left, bottom-right, top-right, top-left of the unrotated rect
    Vec2 uv[4];       // texture coordinates, v down from the top of the image
    Vec4 color{1.0f};
    Fill fill = Fill::Color;
    std::shared_ptr<const PixelImage> image;
    Vec2 size{0.0f};             // unrotated size in pixels, for rounded corners
    float corner_radius = 0.0f;  // pixels
};

class Canvas2D {
  public:
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;

    explicit Canvas2D(GlyphAtlas& atlas) : atlas_(atlas) {}

    // Starts a frame for a window of this many pixels; clears the recorded quads.
    void begin_frame(int pixel_width, int pixel_height);
    // Pixels per reference unit.
    float scale() const { return scale_; }
    // The canvas in reference units (at least 1280 x 720).
    Vec2 size() const { return size_; }
    Vec2 pixel_size() const { return pixel_size_; }
    // Reference units to window pixels and back.
    Vec2 to_pixels(const Vec2& p) const { return p * scale_; }
    Vec2 from_pixels(const Vec2& p) const { return p / scale_; }

    void draw_rect(const Rect& rect, const QuadStyle& style);
    void draw_rect(const Rect& rect, const Vec4& color) {
        QuadStyle s;
        s.color = color;
        draw_rect(rect, s);
    }
    // Text inside `rect`, aligned and (if the style says so) wrapped to its width; text
    // that does not fit spills over the rect's edges rather than vanishing.
    void draw_text(std::string_view utf8, const Rect& rect, const TextStyle& style);
    // Width and height in reference units of the text laid out as draw_text would, with
    // lines wrapped at `max_width` (0 = no wrapping).
    Vec2 measure_text(std::string_view utf8, const TextStyle& style, float max_width = 0.0f);

    // Something opaque now covers the whole window (a full-screen ad): what was drawn so far
    // is dropped, and the renderer skips the 3D view beneath.
    void cover_screen() {
        quads_.clear();
        covered_ = true;
    }
    bool covered() const { return covered_; }

    const std::vector<CanvasQuad>& quads() const { return quads_; }
    GlyphAtlas& atlas() { return atlas_; }

  private:
    GlyphAtlas& atlas_;
    float scale_ = 1.0f;
    Vec2 size_{kReferenceWidth, kReferenceHeight};
    Vec2 pixel_size_{kReferenceWidth, kReferenceHeight};
    std::vector<CanvasQuad> quads_;
    bool covered_ = false;
};

}  // namespace kb
