// Choosing the drawing quality: the setting, and what auto picks for the machine's renderer.
#include <gtest/gtest.h>

#include "engine/render/render_quality.h"

namespace kb {
namespace {

TEST(RenderQuality, AutoPicksLowOnASoftwareRasteriserAndHighOnAGraphicsCard) {
    struct Case {
        const char* setting;
        const char* renderer;
        QualityLevel expected;
    };
    const Case cases[] = {
        {"auto", "llvmpipe (LLVM 15.0.6, 256 bits)", QualityLevel::Low},
        {"auto", "SwiftShader Device (Subzero)", QualityLevel::Low},
        {"auto", "Software Rasterizer", QualityLevel::Low},
        {"auto", "AMD Radeon RX 6600 (radeonsi, navi23)", QualityLevel::High},
        {"auto", "Mali-G78", QualityLevel::High},
        {"high", "llvmpipe (LLVM 15.0.6, 256 bits)", QualityLevel::High},
        {"medium", "Mali-G78", QualityLevel::Medium},
        {"low", "Mali-G78", QualityLevel::Low},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_quality(c.setting, c.renderer), c.expected)
            << c.setting << " on " << c.renderer;
    }
}

TEST(RenderQuality, EachLevelCostsLessThanTheOneAbove) {
    const RenderQuality low = quality_settings(QualityLevel::Low);
    const RenderQuality medium = quality_settings(QualityLevel::Medium);
    const RenderQuality high = quality_settings(QualityLevel::High);
    EXPECT_GT(high.samples, 0);
    EXPECT_EQ(medium.samples, 0);
    EXPECT_EQ(low.samples, 0);
    EXPECT_EQ(low.shadow_taps, 1);
    EXPECT_LT(low.shadow_map_size, medium.shadow_map_size);
    EXPECT_LT(low.scene_scale, 1.0f);
    EXPECT_EQ(high.scene_scale, 1.0f);
    // Edges are smoothed by samples on high and by the smoothing pass on medium; low has
    // neither, since the pass alone costs a software rasteriser more than the whole low frame
    // saves.
    EXPECT_TRUE(medium.smooth_edges);
    EXPECT_FALSE(low.smooth_edges);
    for (QualityLevel level : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        EXPECT_EQ(parse_quality_level(quality_name(level)), level);
    }
    EXPECT_FALSE(parse_quality_level("auto"));
}

}  // namespace
}  // namespace kb
