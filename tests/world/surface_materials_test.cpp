// The surfaces made in code tile without a visible seam and mip-map evenly, the line paint is
// worn at its edges and whole in its middle, and everything standing on the lot gets a soft
// dark patch where it meets the ground, laid over the paint and casting nothing itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "world/scene_looks.h"
#include "world/surface_materials.h"

namespace kb {
namespace {

int brightness(const Rgba8& p) {
    return (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
}

// Mean brightness step between column x and column x + 1 (wrapping), over every row.
double column_step(const PixelImage& image, int x) {
    const int next = (x + 1) % image.width();
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        sum += std::abs(brightness(image.at(x, y)) - brightness(image.at(next, y)));
    }
    return sum / image.height();
}

double row_step(const PixelImage& image, int y) {
    const int next = (y + 1) % image.height();
    double sum = 0.0;
    for (int x = 0; x < image.width(); ++x) {
        sum += std::abs(brightness(image.at(x, y)) - brightness(image.at(x, next)));
    }
    return sum / image.width();
}

TEST(SurfaceTextures, TileWithoutASeamAndMipMapEvenly) {
    struct Case {
        const char* name;
        std::shared_ptr<const PixelImage> image;
    };
    const Case cases[] = {
        {"asphalt", surface::asphalt_texture()},
        {"line paint", surface::line_paint_texture()},
        {"concrete", surface::concrete_texture()},
        {"brick", surface::brick_texture()},
        {"grass", surface::grass_texture()},
        {"container ribs", surface::container_rib_texture()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelImage& image = *c.image;
        ASSERT_EQ(image.width(), image.height());
        ASSERT_GE(image.width(), 32);
        EXPECT_EQ(image.width() & (image.width() - 1), 0) << "a power of two a side";
        // Where the tile meets its next copy the step is no bigger than the biggest step
        // between two neighbouring columns (rows) inside it.
        double inner_columns = 0.0;
        for (int x = 0; x + 1 < image.width(); ++x) {
            inner_columns = std::max(inner_columns, column_step(image, x));
        }
        double inner_rows = 0.0;
        for (int y = 0; y + 1 < image.height(); ++y) {
            inner_rows = std::max(inner_rows, row_step(image, y));
        }
        EXPECT_LE(column_step(image, image.width() - 1), inner_columns + 0.5);
        if (std::string(c.name) != "line paint") {  // the line does not repeat across itself
            EXPECT_LE(row_step(image, image.height() - 1), inner_rows + 0.5);
        }
        // Not a flat colour: the surface has a grain to show.
        int lo = 255;
        int hi = 0;
        for (const Rgba8& p : image.pixels()) {
            lo = std::min(lo, brightness(p));
            hi = std::max(hi, brightness(p));
            EXPECT_EQ(p.a, 255);
        }
        EXPECT_GE(hi - lo, 20);
    }
}

TEST(SurfaceTextures, LinePaintIsWornAtItsEdgesAndWholeInItsMiddle) {
    const PixelImage& paint = *surface::line_paint_texture();
    const int w = paint.width();
    const auto worn_share = [&](int x0, int x1) {
        int worn = 0;
        int all = 0;
        for (int y = 0; y < paint.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                worn += brightness(paint.at(x, y)) < 180 ? 1 : 0;
                ++all;
            }
        }
        return static_cast<double>(worn) / all;
    };
    const double left = worn_share(0, w / 16);
    const double right = worn_share(w - w / 16, w);
    const double middle = worn_share(w * 3 / 8, w * 5 / 8);
    EXPECT_GT(left, 0.5);
    EXPECT_GT(right, 0.5);
    EXPECT_LT(middle, 0.2);
    EXPECT_GT(worn_share(w / 8, w / 4), 0.02) << "the edge is ragged, not a straight stripe";
}

TEST(SurfaceTextures, ContactShadowFadesToClearAtItsEdge) {
    const PixelImage& patch = *surface::contact_shadow_texture();
    const int n = patch.width();
    for (int i = 0; i < n; ++i) {
        for (const Rgba8& p :
             {patch.at(i, 0), patch.at(i, n - 1), patch.at(0, i), patch.at(n - 1, i)}) {
            EXPECT_LE(p.a, 8);
        }
    }
    EXPECT_EQ(patch.at(n / 2, n / 2).a, 255);
    EXPECT_EQ(patch.at(n / 2, n / 2).r, 0);
    // It darkens steadily from the edge in: no ring of darker shade part-way.
    for (int x = 1; x <= n / 2; ++x) {
        EXPECT_GE(patch.at(x, n / 2).a, patch.at(x - 1, n / 2).a);
    }
}

TEST(SurfaceMaterials, ATileCoversTheSameGroundWhateverTheSurfaceSize) {
    const Material small = asphalt_material(0x5d636b, {8.0f, 16.0f});
    const Material large = asphalt_material(0x5d636b, {80.0f, 160.0f});
    EXPECT_EQ(small.texture, large.texture);
    EXPECT_FLOAT_EQ(large.texture_scale.x / small.texture_scale.x, 10.0f);
    EXPECT_FLOAT_EQ(large.texture_scale.y / small.texture_scale.y, 10.0f);
    EXPECT_FLOAT_EQ(small.specular, 0.0f);
    // A line 5 m long repeats its worn pattern along itself, never across.
    const Material line = line_paint_material(0xffffff, 5.0f);
    EXPECT_FLOAT_EQ(line.texture_scale.x, 1.0f);
    EXPECT_GT(line.texture_scale.y, 2.0f);
}

// The patch under everything standing on the lot: under each kind of piece, wider than the
// piece, flat over the paint (1 cm) and the parking aid's outline (1.4 cm) but low enough to
// stay under the bodies, see-through, and casting no shadow of its own.
TEST(ContactShadows, LieUnderEveryStandingPieceOverThePaint) {
    struct Case {
        PieceKind kind;
        Vec3 size;
    };
    const Case cases[] = {
        {PieceKind::Cone, {0.42f, 0.73f, 0.42f}}, {PieceKind::Wall, {6.0f, 0.9f, 0.35f}},
        {PieceKind::Wall, {0.35f, 0.9f, 6.0f}},   {PieceKind::ParkedCar, {1.8f, 1.5f, 4.3f}},
        {PieceKind::Barrel, {0.6f, 0.9f, 0.6f}},  {PieceKind::Block, {1.0f, 1.0f, 2.0f}},
        {PieceKind::Tree, {2.0f, 4.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Engine engine;
        GameObject& piece = engine.create_object("Piece");
        LevelPiece layout;
        layout.kind = c.kind;
        layout.size = c.size;
        add_piece_look(piece, layout);
        const GameObject* patch = piece.find_descendant("ContactShadow");
        ASSERT_NE(patch, nullptr);
        const auto* renderer = patch->get_component<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_FALSE(renderer->cast_shadows);
        EXPECT_LT(renderer->material.color.w, 1.0f);
        EXPECT_FALSE(renderer->material.lit);
        const Mat4 m = patch->transform().world_matrix();
        const Vec3 centre = Vec3(m * Vec4(0, 0, 0, 1));
        EXPECT_GT(centre.y, 0.014f);
        EXPECT_LT(centre.y, 0.04f);
        // The plane's corners, in the piece's space: round the piece's own footprint.
        const Vec3 corner = glm::abs(Vec3(m * Vec4(0.5f, 0, 0.5f, 1)) - centre);
        const Vec3 other = glm::abs(Vec3(m * Vec4(0.5f, 0, -0.5f, 1)) - centre);
        const float half_x = std::max(corner.x, other.x);
        const float half_z = std::max(corner.z, other.z);
        const float reach = c.kind == PieceKind::Tree ? 0.1f : 0.5f;  // a tree: its trunk
        EXPECT_GE(half_x, reach * c.size.x);
        EXPECT_GE(half_z, reach * c.size.z);
        EXPECT_LE(half_x, 0.5f * c.size.x + 0.5f);
        EXPECT_LE(half_z, 0.5f * c.size.z + 0.5f);
    }
}

}  // namespace
}  // namespace kb
