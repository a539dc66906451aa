// The sun's shadow where it meets the edge of its map, on a desktop and an OpenGL ES context.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_system.h"
#include "engine/render/scene_view.h"
#include "engine/render/sun_light.h"
#include "render/offscreen_view.h"
#include "world/props.h"

namespace kb {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

// Mean brightness of the 3 x 3 pixels where world point `p` is seen.
double brightness_at(const PixelImage& frame, const SceneView& view, const Vec3& p) {
    const Vec4 clip = view.projection * view.view * Vec4(p, 1.0f);
    const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
    const int cy = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    double sum = 0.0;
    for (int y = cy - 1; y <= cy + 1; ++y) {
        for (int x = cx - 1; x <= cx + 1; ++x) {
            const Rgba8 c = frame.at(x, y);
            sum += (c.r + c.g + c.b) / 3.0;
        }
    }
    return sum / 9.0;
}

class ShadowMapEdge : public ::testing::TestWithParam<GlFlavour> {};

// A slab in the air, straight under the sun, reaches across the far edge of the shadow map.
// Under it inside the map the ground is in shade; past the slab and past the edge, with
// nothing above, it is as bright as open ground beside it: the map's last texels must not
// stretch the slab's shadow on over the ground beyond.
TEST_P(ShadowMapEdge, GroundBeyondTheMapIsLit) {
    Engine engine;
    GameObject& sun_object = engine.create_object("Sun");
    sun_object.transform().set_euler_angles({90.0f, 0.0f, 0.0f});  // shining straight down
    SunLight& sun = sun_object.add_component<SunLight>();
    // The map spans 20 m; from this camera, looking along +z, it ends near z = 22.
    sun.shadow_distance = 20.0f;
    GameObject& ground = engine.create_object("Ground");
    ground.transform().set_local_scale({80.0f, 1.0f, 80.0f});
    ground.add_component<MeshRenderer>(Mesh::plane(), matte_material(0x808080));
    GameObject& slab = engine.create_object("Slab");
    slab.transform().set_position({0.0f, 8.0f, 22.0f});
    slab.transform().set_local_scale({2.0f, 0.5f, 3.0f});  // z from 20.5 to 23.5
    slab.add_component<MeshRenderer>(Mesh::box(), matte_material(0x808080));
    GameObject& camera = engine.create_object("Camera");
    camera.transform().set_position({0.0f, 14.0f, 4.0f});
    camera.transform().look_at({0.0f, 0.0f, 20.0f});
    camera.add_component<Camera>();

    test::OffscreenView view(engine, kWidth, kHeight, GetParam());
    ASSERT_TRUE(view.ok()) << view.error();
    ASSERT_EQ(view.gles(), GetParam() == GlFlavour::Es);
    const PixelImage frame = view.draw(2);
    const SceneView seen = gather_scene_view(engine, static_cast<float>(kWidth) / kHeight);

    const double open = brightness_at(frame, seen, {6.0f, 0.0f, 27.0f});
    const double under_slab = brightness_at(frame, seen, {0.0f, 0.0f, 21.0f});
    const double past_edge = brightness_at(frame, seen, {0.0f, 0.0f, 27.0f});
    EXPECT_LT(under_slab, open - 20.0);
    EXPECT_NEAR(past_edge, open, 4.0);
}

// A slab in the air moves aside between frames. Whether the quality draws the shadow map
// every frame or only every other one, within two frames its shadow lies under its new place
// and the ground where it was is lit again.
TEST(ShadowMap, AMovedCastersShadowFollowsItWithinTwoFrames) {
    for (QualityLevel level : {QualityLevel::High, QualityLevel::Low}) {
        Engine engine;
        GameObject& sun_object = engine.create_object("Sun");
        sun_object.transform().set_euler_angles({90.0f, 0.0f, 0.0f});  // straight down
        sun_object.add_component<SunLight>().shadow_distance = 20.0f;
        GameObject& ground = engine.create_object("Ground");
        ground.transform().set_local_scale({80.0f, 1.0f, 80.0f});
        ground.add_component<MeshRenderer>(Mesh::plane(), matte_material(0x808080));
        GameObject& slab = engine.create_object("Slab");
        slab.transform().set_position({-3.0f, 4.0f, 16.0f});
        slab.transform().set_local_scale({2.0f, 0.5f, 2.0f});
        slab.add_component<MeshRenderer>(Mesh::box(), matte_material(0x808080));
        GameObject& camera = engine.create_object("Camera");
        camera.transform().set_position({0.0f, 14.0f, 4.0f});
        camera.transform().look_at({0.0f, 0.0f, 16.0f});
        camera.add_component<Camera>();

        test::OffscreenView view(engine, kWidth, kHeight);
        ASSERT_TRUE(view.ok()) << view.error();
        view.render().set_quality(quality_settings(level));
        const SceneView seen = gather_scene_view(engine, static_cast<float>(kWidth) / kHeight);
        const Vec3 left{-3.0f, 0.0f, 16.0f};
        const Vec3 right{3.0f, 0.0f, 16.0f};
        const PixelImage before = view.draw(3);
        EXPECT_LT(brightness_at(before, seen, left), brightness_at(before, seen, right) - 20.0)
            << quality_name(level);

        slab.transform().set_position({3.0f, 4.0f, 16.0f});
        const PixelImage after = view.draw(2);
        EXPECT_LT(brightness_at(after, seen, right), brightness_at(after, seen, left) - 20.0)
            << quality_name(level);
        EXPECT_NEAR(brightness_at(after, seen, left), brightness_at(before, seen, right), 4.0)
            << quality_name(level);
    }
}

INSTANTIATE_TEST_SUITE_P(Contexts, ShadowMapEdge,
                         ::testing::Values(GlFlavour::Desktop, GlFlavour::Es),
                         [](const ::testing::TestParamInfo<GlFlavour>& p) {
                             return p.param == GlFlavour::Es ? "Gles" : "Desktop";
                         });

}  // namespace
}  // namespace kb
