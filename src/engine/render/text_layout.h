#pragma once
// Lays text out in pixels: UTF-8 decoding, kerning, line breaks (explicit and between
// words), alignment in a rectangle.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/glyph_atlas.h"

namespace kb {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct PlacedGlyph {
    const Glyph* glyph = nullptr;
    Vec2 origin;  // bitmap's bottom-left corner, pixels, y up
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> line_widths;
    Vec2 size{0.0f};  // pixels
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::u32string decode_utf8(std::string_view text);

// Lays `text` out at `pixel_size` in the box (x, y, width, height) in pixels, origin at the
// bottom-left. `max_width` 0 means no wrapping. Glyph positions are whole pixels.
TextLayout layout_text(GlyphAtlas& atlas, std::string_view text, FontWeight weight, int pixel_size,
                       float line_spacing, float max_width, Vec4 box, TextAlign align);

}  // namespace kb
