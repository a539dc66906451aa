#pragma once
// Glyphs of the game's typeface (DejaVu Sans, regular and bold), rasterised on first use
// into one shared coverage image that the renderer keeps as a single texture. Text of any
// size is drawn from it; nothing is rasterised again while its glyphs stay in the atlas.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace kb {

enum class FontWeight { Regular, Bold };

struct Glyph {
    // Place in the atlas, in texels (rows from the top).
    int x = 0, y = 0, width = 0, height = 0;
    // From the pen position on the baseline to the bitmap's top-left corner, y up.
    float left = 0, top = 0;
    float advance = 0;  // pixels
    bool in_atlas = false;
};

struct LineMetrics {
    float ascent = 0;   // above the baseline, pixels
    float descent = 0;  // below the baseline, pixels (positive)
    float line_gap = 0;
    float line_height() const { return ascent + descent + line_gap; }
};

class GlyphAtlas {
  public:
    // The typeface files looked for, in order, for each weight.
    static std::vector<std::filesystem::path> font_paths(FontWeight weight);

    explicit GlyphAtlas(int size = 1024);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    ~GlyphAtlas();

    // Loads the regular and bold faces. False (with the reason) if the regular face is
    // missing; a missing bold face falls back to the regular one.
    bool load_fonts(std::string* error = nullptr);
    bool has_fonts() const;

    // The glyph of `codepoint` at `pixel_size`, rasterised into the atlas the first time.
    // A glyph that does not fit this frame has in_atlas false (the atlas is emptied and
    // refilled at the next begin_frame).
    const Glyph& glyph(FontWeight weight, int pixel_size, char32_t codepoint);
    LineMetrics line_metrics(FontWeight weight, int pixel_size) const;
    float kerning(FontWeight weight, int pixel_size, char32_t left, char32_t right) const;

    // Called once per frame before any text is laid out.
    void begin_frame();

    int size() const { return size_; }
    // Coverage, one byte per texel, rows from the top.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Changes whenever texels change, so the renderer knows when to upload.
    unsigned revision() const { return revision_; }
    std::size_t glyph_count() const { return glyphs_.size(); }

  private:
    struct Face;
    const Face* face(FontWeight weight) const;
    void clear();
    bool reserve(int w, int h, int& x, int& y);

    int size_;
    std::vector<std::uint8_t> pixels_;
    std::unique_ptr<Face> regular_;
    std::unique_ptr<Face> bold_;
    std::map<std::tuple<int, int, char32_t>, Glyph> glyphs_;
    // Shelf packing: rows of glyphs filled left to right.
    int shelf_x_ = 1;
    int shelf_y_ = 1;
    int shelf_height_ = 0;
    bool overflowed_ = false;
    unsigned revision_ = 1;
};

}  // namespace kb
