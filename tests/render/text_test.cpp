// Text from the glyph atlas: layout, wrapping, alignment, the canvas's scaling, and that
// drawing the same text again rasterises nothing new.
#include <gtest/gtest.h>

#include "engine/render/canvas_2d.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/text_layout.h"

namespace kb {
namespace {

// Checks text at two levels: layout_text on its own, which returns placed glyphs and line widths,
// and Canvas2D, which turns text into quads through a shared GlyphAtlas. The fixture loads the
// fonts into the atlas before each body, and a body does not run if that load fails. Glyphs stay
// in the atlas from frame to frame, so the tests watch its revision and glyph count to see whether
// drawing added any. The scale and rectangle tests draw no text, so they make do with a small
// atlas that has no fonts loaded.
class Text : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!atlas.load_fonts(&error)) {
            GTEST_SKIP() << error;
        }
    }
    // Bounds of the laid-out glyph bitmaps, pixels: x0, y0, x1, y1.
    static Vec4 ink(const TextLayout& layout) {
        // Starts inside out so that the first glyph sets all four sides; a layout with no glyphs
        // would come back as this inverted box.
        Vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
        for (const PlacedGlyph& g : layout.glyphs) {
            b.x = std::min(b.x, g.origin.x);
            b.y = std::min(b.y, g.origin.y);
            b.z = std::max(b.z, g.origin.x + static_cast<float>(g.glyph->width));
            b.w = std::max(b.w, g.origin.y + static_cast<float>(g.glyph->height));
        }
        return b;
    }
    // GoogleTest builds a new fixture for each test, so no glyph or revision carries over from one
    // test to another.
    GlyphAtlas atlas;
};

TEST_F(Text, AlignsInItsBoxInAllNineWays) {
    const Vec4 box(100, 50, 400, 200);  // x, y, width, height
    // The cast relies on TextAlign's values running row by row from the upper left. For a = 5 the
    // column is 2 and the row 1: right edge near 100 + 400 = 500, middle near 50 + 200 / 2 = 150.
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        const TextLayout t = layout_text(atlas, "Parked!", FontWeight::Regular, 32, 1.0f, 0.0f, box,
                                         static_cast<TextAlign>(a));
        ASSERT_EQ(t.glyphs.size(), 7u);
        const Vec4 b = ink(t);
        const float centre_x = 0.5f * (b.x + b.z);
        const float centre_y = 0.5f * (b.y + b.w);
        const int column = a % 3;
        const int row = a / 3;
        if (column == 0) {
            EXPECT_NEAR(b.x, 100, 4);
        }
        if (column == 1) {
            EXPECT_NEAR(centre_x, 300, 4);
        }
        if (column == 2) {
            EXPECT_NEAR(b.z, 500, 8);  // less the last glyph's side bearing
        }
        // y grows upwards, so the upper row is measured at the box's top, 50 + 200 = 250, and the
        // lower row at y = 50.
        if (row == 0) {
            EXPECT_NEAR(b.w, 250, 10);
        }
        if (row == 1) {
            EXPECT_NEAR(centre_y, 150, 8);
        }
        if (row == 2) {
            EXPECT_NEAR(b.y, 50, 10);
        }
        EXPECT_GT(t.size.x, 80);
    }
}

TEST_F(Text, WrapsBetweenWordsAndKeepsLongWordsWhole) {
    const std::string text = "Drive to the yellow bay without touching a cone";
    const TextLayout one = layout_text(atlas, text, FontWeight::Regular, 20, 1.0f, 0.0f,
                                       {0, 0, 100, 100}, TextAlign::UpperLeft);
    // The sixth argument is the wrap width, and 0 turns wrapping off: the layout above stays on
    // one line though its box is only 100 wide.
    const TextLayout wrapped = layout_text(atlas, text, FontWeight::Regular, 20, 1.0f, 150.0f,
                                           {0, 0, 150, 400}, TextAlign::UpperLeft);
    EXPECT_EQ(one.line_widths.size(), 1u);
    EXPECT_GE(wrapped.line_widths.size(), 3u);
    for (float w : wrapped.line_widths) {
        EXPECT_LE(w, 150.5f);
    }
    // Spaces are not drawn: the same glyphs either way.
    EXPECT_EQ(one.glyphs.size(), wrapped.glyphs.size());
    const TextLayout lines = layout_text(atlas, "a\nb\n\nc", FontWeight::Regular, 20, 1.0f, 0.0f,
                                         {0, 0, 10, 10}, TextAlign::UpperLeft);
    // The empty line between the two breaks counts too: a, b, nothing, c.
    EXPECT_EQ(lines.line_widths.size(), 4u);
    const TextLayout word = layout_text(atlas, "Unbreakable", FontWeight::Regular, 20, 1.0f, 10.0f,
                                        {0, 0, 10, 10}, TextAlign::UpperLeft);
    EXPECT_EQ(word.line_widths.size(), 1u);
}

TEST_F(Text, DrawingAgainRasterisesNothingNew) {
    Canvas2D canvas(atlas);
    TextStyle style;
    canvas.begin_frame(1280, 720);
    canvas.draw_text("Cash 12,300 — level 7", {0, 0, 600, 60}, style);
    // Taken after the first draw, which has already put every glyph needed into the atlas.
    const unsigned revision = atlas.revision();
    const std::size_t glyphs = atlas.glyph_count();
    for (int frame = 0; frame < 3; ++frame) {
        canvas.begin_frame(1280, 720);
        canvas.draw_text("Cash 12,300 — level 7", {0, 0, 600, 60}, style);
    }
    EXPECT_EQ(atlas.revision(), revision);
    EXPECT_EQ(atlas.glyph_count(), glyphs);
    // 4 + 6 + 1 + 5 + 1 characters without the spaces. The count is for one frame, as begin_frame
    // drops the quads of the frame before.
    EXPECT_EQ(canvas.quads().size(), 17u);  // visible glyphs only
    // Bold is its own face.
    style.weight = FontWeight::Bold;
    // The regular C of this size is already in the atlas, so only the change of weight can alter
    // the revision.
    canvas.draw_text("C", {0, 0, 600, 60}, style);
    EXPECT_NE(atlas.revision(), revision);
}

TEST_F(Text, AFullAtlasEmptiesAtTheNextFrameRatherThanFailing) {
    GlyphAtlas small(128);
    ASSERT_TRUE(small.load_fonts());
    Canvas2D canvas(small);
    TextStyle big;
    big.size = 60;
    canvas.begin_frame(1280, 720);
    canvas.draw_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {0, 0, 1280, 100}, big);
    const std::size_t drawn = canvas.quads().size();
    EXPECT_LT(drawn, 26u);  // some did not fit this frame
    canvas.begin_frame(1280, 720);
    canvas.draw_text("XYZ", {0, 0, 1280, 100}, big);
    EXPECT_EQ(canvas.quads().size(), 3u);
    // A glyph bigger than the whole atlas is never drawn, and does not empty the atlas.
    const unsigned revision = small.revision();
    // Two frames, because a full atlas is emptied only at the next begin_frame; a single frame
    // would not show an emptying that the first W had asked for.
    for (int frame = 0; frame < 2; ++frame) {
        canvas.begin_frame(1280, 720);
        big.size = 400;
        canvas.draw_text("W", {0, 0, 1280, 100}, big);
        EXPECT_TRUE(canvas.quads().empty());
    }
    EXPECT_EQ(small.revision(), revision);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(decode_utf8("km/h"), U"km/h");
    EXPECT_EQ(decode_utf8("\xE2\x82\xAC 5"), U"\u20AC 5");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(decode_utf8("a\xFF"
                          "b"),
              U"a\uFFFDb");
    // The two bytes of the unfinished sequence give one replacement character together, not one
    // each.
    EXPECT_EQ(decode_utf8("a\xE2\x82"), U"a\uFFFD");  // cut off
    EXPECT_EQ(decode_utf8("\xC3(x"), U"\uFFFD(x");    // bad continuation
}

TEST(CanvasScale, FitsTheReferenceResolutionIntoAnyWindow) {
    struct Case {
        int width, height;
        float scale;
        Vec2 size;
    };
    // The scale is the smaller of width / 1280 and height / 720, and the size is the window
    // divided by it. For 720 x 1280 that is min(0.5625, 1.78) = 0.5625, and 1280 / 0.5625 gives a
    // height of about 2275.56.
    const Case cases[] = {{1280, 720, 1.0f, {1280, 720}}, {2560, 1440, 2.0f, {1280, 720}},
                          {640, 360, 0.5f, {1280, 720}},  {1280, 1024, 1.0f, {1280, 1024}},
                          {1920, 720, 1.0f, {1920, 720}}, {720, 1280, 0.5625f, {1280, 2275.55f}}};
    GlyphAtlas atlas(64);
    Canvas2D canvas(atlas);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        canvas.begin_frame(c.width, c.height);
        EXPECT_FLOAT_EQ(canvas.scale(), c.scale);
        EXPECT_NEAR(canvas.size().x, c.size.x, 0.01f);
        EXPECT_NEAR(canvas.size().y, c.size.y, 0.01f);
    }
}

TEST(CanvasRects, TurnAboutTheirPivotAndKeepRoundCornersInside) {
    GlyphAtlas atlas(64);
    Canvas2D canvas(atlas);
    canvas.begin_frame(2560, 1440);  // scale 2
    QuadStyle style;
    // Degrees, anticlockwise with y upwards: the corner's offset from the pivot, (-100, -50),
    // becomes (50, -100), which puts it at (250, 50) before scaling.
    style.rotation = 90.0f;
    style.corner_radius = 500.0f;
    canvas.draw_rect({100, 100, 200, 100}, style);       // pivot at the centre (200, 150)
    canvas.draw_rect({0, 0, 10, 10}, Vec4(1, 1, 1, 0));  // fully transparent: not drawn
    ASSERT_EQ(canvas.quads().size(), 1u);
    const CanvasQuad& q = canvas.quads()[0];
    // Bottom-left corner (100, 100) turned a quarter anticlockwise about (200, 150), in pixels.
    EXPECT_NEAR(q.corners[0].x, 2 * 250.0f, 1e-3f);
    EXPECT_NEAR(q.corners[0].y, 2 * 50.0f, 1e-3f);
    // The radius of 500 is cut to min(200, 100) / 2 = 50 units, then doubled by the scale.
    EXPECT_FLOAT_EQ(q.corner_radius, 100.0f);  // half the shorter side, in pixels
}

}  // namespace
}  // namespace kb
