/*
 * Rasterises glyphs with stb_truetype into one square coverage image and remembers where each was
 * put. Once load_fonts has run, glyph looks up a weight, size and codepoint, and on a miss packs
 * and draws the bitmap. When room runs out a flag is set, and the next begin_frame empties the
 * atlas so that glyphs are packed again as they are asked for. The revision rises when texels
 * change, which is the sign to upload.
 */
#include "engine/render/glyph_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace kb {

// `info` points into `data`, so the bytes must stay in place and unchanged while the face is in
// use.
struct GlyphAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale_for(int pixel_size) const {
        // Pixel size is the em size, as type sizes usually are.
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixel_size));
    }
};

namespace {

// Empty texels kept around each glyph so that linear filtering does not pick up a neighbour's
// coverage.
constexpr int kPadding = 1;

}  // namespace

std::vector<std::filesystem::path> GlyphAtlas::font_paths(FontWeight weight) {
    const char* file = weight == FontWeight::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    return {std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file,
            std::filesystem::path("/usr/share/fonts/dejavu") / file,
            std::filesystem::path("/usr/local/share/fonts") / file};
}

GlyphAtlas::GlyphAtlas(int size)
    : size_(size), pixels_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0) {}

GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::load_fonts(std::string* error) {
    auto load = [](FontWeight weight) -> std::unique_ptr<Face> {
        for (const auto& path : font_paths(weight)) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                continue;
            }
            auto face = std::make_unique<Face>();
            face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // stb_truetype is told no length, so an empty file is ruled out before it reads; a
            // file that fails moves the search on to the next path.
            if (face->data.empty() ||
                stbtt_InitFont(&face->info, face->data.data(),
                               stbtt_GetFontOffsetForIndex(face->data.data(), 0)) == 0) {
                continue;
            }
            return face;
        }
        return nullptr;
    };
    regular_ = load(FontWeight::Regular);
    bold_ = load(FontWeight::Bold);
    // Glyphs drawn from earlier faces would no longer match, so the atlas is emptied even when
    // loading fails.
    clear();
    if (!regular_) {
        if (error != nullptr) {
            *error = "cannot load the typeface " +
                     font_paths(FontWeight::Regular).front().string() +
                     " (package fonts-dejavu-core); text will not be drawn";
        }
        return false;
    }
    return true;
}

bool GlyphAtlas::has_fonts() const {
    return regular_ != nullptr;
}

const GlyphAtlas::Face* GlyphAtlas::face(FontWeight weight) const {
    if (weight == FontWeight::Bold && bold_) {
        return bold_.get();
    }
    return regular_.get();
}

void GlyphAtlas::clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    glyphs_.clear();
    shelf_x_ = kPadding;
    shelf_y_ = kPadding;
    shelf_height_ = 0;
    overflowed_ = false;
    ++revision_;
}

// Emptying waits for the start of a frame because text already laid out refers to places in the
// atlas.
void GlyphAtlas::begin_frame() {
    if (overflowed_) {
        clear();
    }
}

// Places a box on the current shelf, or on a new one below the tallest box so far. In an empty
// atlas of 1024, boxes of 10x12 and 8x15 go to (1, 1) and (12, 1), and the next shelf starts at y
// = 1 + 15 + 1 = 17. On failure x and y are left alone.
bool GlyphAtlas::reserve(int w, int h, int& x, int& y) {
    if (w + 2 * kPadding > size_ || h + 2 * kPadding > size_) {
        return false;
    }
    if (shelf_x_ + w + kPadding > size_) {
        shelf_y_ += shelf_height_ + kPadding;
        shelf_x_ = kPadding;
        shelf_height_ = 0;
    }
    if (shelf_y_ + h + kPadding > size_) {
        return false;
    }
    x = shelf_x_;
    y = shelf_y_;
    shelf_x_ += w + kPadding;
    shelf_height_ = std::max(shelf_height_, h);
    return true;
}

const Glyph& GlyphAtlas::glyph(FontWeight weight, int pixel_size, char32_t codepoint) {
    // Without a bold face, bold requests share the regular glyphs' entries.
    const auto key =
        std::make_tuple(weight == FontWeight::Bold && bold_ ? 1 : 0, pixel_size, codepoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return it->second;
    }
    Glyph g;
    const Face* f = face(weight);
    if (f == nullptr || pixel_size <= 0) {
        static const Glyph none;
        return none;
    }
    const float scale = f->scale_for(pixel_size);
    int index = stbtt_FindGlyphIndex(&f->info, static_cast<int>(codepoint));
    if (index == 0 && codepoint != U'?') {
        index = stbtt_FindGlyphIndex(&f->info, '?');  // missing glyphs show as '?'
    }
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&f->info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box counts y downwards from the baseline: y0 = -12 and y1 = 3 give a height of 15 and a
    // top of 12.
    stbtt_GetGlyphBitmapBox(&f->info, index, scale, scale, &x0, &y0, &x1, &y1);
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.left = static_cast<float>(x0);
    g.top = static_cast<float>(-y0);
    // Blank glyphs such as the space take no room but are still cached for their advance.
    if (g.width > 0 && g.height > 0) {
        int x = 0, y = 0;
        if (!reserve(g.width, g.height, x, y)) {
            // Not cached: tried again once the atlas has been emptied, unless the glyph is
            // larger than the whole atlas (then it is never drawn, and the atlas is spared).
            if (g.width + 2 * kPadding <= size_ && g.height + 2 * kPadding <= size_) {
                overflowed_ = true;
            }
            // Keeps the metrics, with in_atlas false; the next glyph that does not fit overwrites
            // it.
            static Glyph missing;
            missing = g;
            return missing;
        }
        g.x = x;
        g.y = y;
        stbtt_MakeGlyphBitmap(&f->info, &pixels_[static_cast<std::size_t>(y) * size_ + x], g.width,
                              g.height, size_, scale, scale, index);
        ++revision_;
    }
    g.in_atlas = true;
    // A map leaves its elements in place as it grows, so the reference holds until clear().
    return glyphs_.emplace(key, g).first->second;
}

LineMetrics GlyphAtlas::line_metrics(FontWeight weight, int pixel_size) const {
    const Face* f = face(weight);
    if (f == nullptr) {
        return {};
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info, &ascent, &descent, &gap);
    const float scale = f->scale_for(pixel_size);
    // Fonts give the descent as negative: -400 units at a scale of 0.02 become 8 pixels.
    return {static_cast<float>(ascent) * scale, static_cast<float>(-descent) * scale,
            static_cast<float>(gap) * scale};
}

float GlyphAtlas::kerning(FontWeight weight, int pixel_size, char32_t left, char32_t right) const {
    const Face* f = face(weight);
    if (f == nullptr) {
        return 0;
    }
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           f->scale_for(pixel_size);
}

}  // namespace kb
