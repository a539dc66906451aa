/*
 * Turns UTF-8 text into glyph positions in three passes: decode to code points, break these into
 * lines, then place each line's glyphs in the box. Lines are index ranges into the decoded text,
 * so no characters are copied. Breaking and placing both step by advance_of, which keeps the
 * measured widths in agreement with where the pen ends up.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace kb {

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Must stay ahead of the loop below, which reads as far as text[i + extra].
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);  // cut off in the middle of a character
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC, the euro sign.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh and
            // a plain letter there survives.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

namespace {

struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last character drawn
    float width = 0;
};

// The advance includes kerning with the next character of the whole text, not of the line, so a
// character measures the same wherever the lines break.
float advance_of(GlyphAtlas& atlas, FontWeight weight, int px, const std::u32string& s,
                 std::size_t i) {
    float a = atlas.glyph(weight, px, s[i]).advance;
    if (i + 1 < s.size()) {
        a += atlas.kerning(weight, px, s[i], s[i + 1]);
    }
    return a;
}

// Breaks the text into lines at newlines and, when max_width > 0, between words.
std::vector<Line> break_lines(GlyphAtlas& atlas, FontWeight weight, int px, const std::u32string& s,
                              float max_width) {
    std::vector<Line> lines;
    Line line;
    float width = 0;
    // npos means the line has no space to break at yet; a word wider than max_width then stays
    // whole and runs over.
    std::size_t last_space = std::u32string::npos;
    float width_at_space = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'\n') {
            line.end = i;
            line.width = width;
            lines.push_back(line);
            // The newline belongs to neither line, so text ending in one gets an empty last line.
            line = Line{i + 1, i + 1, 0};
            width = 0;
            last_space = std::u32string::npos;
            continue;
        }
        const float a = advance_of(atlas, weight, px, s, i);
        // Half a pixel of leeway: at max_width 100 a line of 100.4 stays and one of 100.6 wraps.
        // Spaces never cause a wrap themselves.
        if (max_width > 0 && s[i] != U' ' && width + a > max_width + 0.5f &&
            last_space != std::u32string::npos) {
            // Wrap at the last space: the space itself is dropped.
            line.end = last_space;
            line.width = width_at_space;
            lines.push_back(line);
            const std::size_t next = last_space + 1;
            line = Line{next, next, 0};
            width = 0;
            // The characters after the break were counted in the old line, so their widths are
            // summed again. Character i is left out because it is added at the end of the loop
            // body.
            for (std::size_t k = next; k < i; ++k) {
                width += advance_of(atlas, weight, px, s, k);
            }
            last_space = std::u32string::npos;
        }
        if (s[i] == U' ') {
            last_space = i;
            // Taken before the space's own advance is added, so it is the width without it.
            width_at_space = width;
        }
        width += a;
    }
    // Runs even for empty text, so there is always at least one line and lines.size() - 1 cannot
    // wrap round in layout_text.
    line.end = s.size();
    line.width = width;
    lines.push_back(line);
    // Trailing spaces do not count toward a line's width for alignment.
    for (Line& l : lines) {
        std::size_t e = l.end;
        while (e > l.begin && s[e - 1] == U' ') {
            --e;
            l.width -= advance_of(atlas, weight, px, s, e);
        }
    }
    return lines;
}

}  // namespace

TextLayout layout_text(GlyphAtlas& atlas, std::string_view text, FontWeight weight, int pixel_size,
                       float line_spacing, float max_width, Vec4 box, TextAlign align) {
    TextLayout out;
    if (pixel_size <= 0 || !atlas.has_fonts()) {
        // This layout has no lines at all, whereas empty text with a font gets one line of zero
        // width and a height.
        return out;
    }
    const std::u32string s = decode_utf8(text);
    const LineMetrics m = atlas.line_metrics(weight, pixel_size);
    // Whole-pixel line steps, with the first baseline rounded too, keep every baseline on a whole
    // pixel.
    const float line_height = std::round(m.line_height() * line_spacing);
    const std::vector<Line> lines = break_lines(atlas, weight, pixel_size, s, max_width);

    float widest = 0;
    for (const Line& l : lines) {
        widest = std::max(widest, l.width);
        out.line_widths.push_back(l.width);
    }
    // The block is the lines' full height: ascent of the first to descent of the last.
    const float block_height =
        m.ascent + m.descent + line_height * static_cast<float>(lines.size() - 1);
    out.size = {widest, block_height};

    // Relies on the order of TextAlign, three columns to a row: MiddleRight is 5, giving column 2
    // and row 1.
    const int column = static_cast<int>(align) % 3;  // left, centre, right
    const int row = static_cast<int>(align) / 3;     // upper, middle, lower
    const float bx = box.x, by = box.y, bw = box.z, bh = box.w;
    float top = 0;
    if (row == 0) {
        top = by + bh;
    } else if (row == 1) {
        // With y up, a block 40 high in a box 100 high from 0 has its top at 70, leaving 30 above
        // and below.
        top = by + 0.5f * (bh + block_height);
    } else {
        top = by + block_height;
    }
    float baseline = std::round(top - m.ascent);
    for (const Line& l : lines) {
        float pen = bx;
        if (column == 1) {
            pen = bx + 0.5f * (bw - l.width);
        } else if (column == 2) {
            pen = bx + bw - l.width;
        }
        pen = std::round(pen);
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const Glyph& g = atlas.glyph(weight, pixel_size, s[i]);
            // Glyphs with nothing to draw are not placed, but the pen still moves past them.
            // Placed ones point at the atlas's glyph, so the layout depends on the atlas staying
            // alive.
            if (g.in_atlas && g.width > 0) {
                out.glyphs.push_back(
                    {&g,
                     {std::round(pen + g.left), baseline + g.top - static_cast<float>(g.height)}});
            }
            // The pen keeps its fractions and only the placed position is rounded, so rounding
            // errors do not add up along a line.
            pen += advance_of(atlas, weight, pixel_size, s, i);
        }
        baseline -= line_height;
    }
    return out;
}

}  // namespace kb
