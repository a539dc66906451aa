// Frames of fixed small scenes drawn offscreen on the software rasteriser and compared with
// the reference images in tests/reference/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas_2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/sun_light.h"
#include "engine/render/ui_drawer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "engine/ui/ui_system.h"
#include "render/image_compare.h"
#include "render/offscreen_view.h"
#include "scenes/render_test_scene.h"
#include "world/props.h"

namespace kb {
namespace {

// One frame to draw and compare. The name serves as the test's name and as the stem of the
// reference file, so the desktop and OpenGL ES suites compare with the same picture.
struct ReferenceCase {
    const char* name;
    int width;
    int height;
    // Called once the renderer is ready and its quality is set, before the frames that are
    // compared; null leaves the scene as it was built.
    std::function<void(Engine&, RenderSystem&)> set_up;
    QualityLevel quality = QualityLevel::High;
};

void high_camera(Engine& engine, RenderSystem&) {
    // Made inactive like a finish camera, then switched on: it takes over the view.
    GameObject& high = engine.create_object("HighCamera");
    high.transform().set_position({0.0f, 16.0f, 2.0f});
    high.transform().look_at({0.0f, 0.0f, 10.0f});
    high.add_component<Camera>().field_of_view = 50.0f;
    high.set_active(false);
    // One step passes with the camera inactive, so that switching it on is a change in a running
    // scene and not part of its starting state.
    engine.step(1.0f / 60.0f);
    high.set_active(true);
}

// Dims the sun, its ambient light and the sky so that the reverse light carries the picture, then
// moves the main camera close to it. The scene must hold Sun, MainCamera and a Player with a
// ReverseLight child, since the results of the lookups are used directly.
void dusk(Engine& engine, RenderSystem&) {
    auto* sun = engine.find("Sun")->get_component<SunLight>();
    sun->intensity = 0.08f;
    sun->ambient_intensity = 0.12f;
    sun->sky_horizon = {0.32f, 0.30f, 0.40f};
    sun->sky_zenith = {0.08f, 0.10f, 0.22f};
    GameObject* player = engine.find("Player");
    player->find_child("ReverseLight")->set_active(true);
    GameObject& camera = *engine.find("MainCamera");
    camera.transform().set_position({3.5f, 2.2f, -6.5f});
    camera.transform().look_at({0.0f, 0.4f, -2.0f});
}

// Draws straight on the canvas, without the UI system. Rectangles are x, y, width and height in
// canvas units, not frame pixels: the panel reaches x = 940 while the frame is 640 wide.
void canvas_layer(Engine&, RenderSystem& render) {
    // Static because the overlay runs later, when frames are drawn, and must still find the
    // picture then. It is built on the first call and shared by later cases, and the overlay can
    // name it without capturing it.
    static const auto wheel = [] {
        auto img = std::make_shared<PixelImage>(32, 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The centre is 15.5, the middle of pixels 0 to 31, and the ring covers distances
                // between 9 and 15 from it. Pixel (27, 15) is about 11.5 away and is drawn; (15,
                // 15) is about 0.7 away and stays clear.
                const bool ring = std::abs(std::hypot(x - 15.5, y - 15.5) - 12.0) < 3.0;
                // Four columns, 14 to 17, from row 16 on. A spoke on one side only makes the wheel
                // lopsided, so a flipped picture or a turn the wrong way changes the frame.
                const bool spoke = std::abs(x - 15.5) < 2.0 && y > 15;
                img->at(x, y) = ring || spoke ? Rgba8{235, 238, 242, 255} : Rgba8{0, 0, 0, 0};
            }
        }
        return std::shared_ptr<const PixelImage>(img);
    }();
    render.add_overlay([](Canvas2D& c) {
        QuadStyle panel;
        panel.color = {0.1f, 0.12f, 0.16f, 0.82f};
        panel.corner_radius = 24.0f;
        c.draw_rect({340, 160, 600, 400}, panel);
        TextStyle title;
        title.size = 56;
        title.weight = FontWeight::Bold;
        title.color = rgb_hex(palette::kFinish);
        c.draw_text("Level complete!", {340, 440, 600, 100}, title);
        TextStyle body;
        body.size = 30;
        body.color = {1, 1, 1, 1};
        body.align = TextAlign::UpperLeft;
        c.draw_text("Reward 1,500 — cash 12,300. Drive on to the next bay, or go back.",
                    {380, 260, 520, 170}, body);
        QuadStyle button;
        button.color = rgb_hex(0x2f7fe0);
        button.corner_radius = 12.0f;
        c.draw_rect({700, 190, 200, 64}, button);
        TextStyle label;
        label.size = 30;
        label.color = {1, 1, 1, 1};
        label.weight = FontWeight::Bold;
        c.draw_text("Next", {700, 190, 200, 64}, label);
        // A texture with clear parts, faded to 0.8 and turned, puts texturing, blending and
        // rotation into one quad.
        QuadStyle image;
        image.texture = wheel;
        image.color = {1.0f, 1.0f, 1.0f, 0.8f};
        image.rotation = 30.0f;
        c.draw_rect({400, 180, 100, 100}, image);
        TextStyle corner;
        corner.size = 22;
        corner.align = TextAlign::LowerRight;
        corner.color = {0.1f, 0.1f, 0.1f, 1.0f};
        // The box ends 10 units short of the canvas's right edge, whatever its width, which leaves
        // a margin beside the right-aligned text.
        c.draw_text("km/h 42", {0, 0, c.size().x - 10, 40}, corner);
    });
}

// A small user interface over the scene, laid out on a screen of the view's size (half the
// reference size, so the mapping onto the canvas is not one to one): a panel with a title, a
// left-aligned line and three buttons (idle, held down, disabled), and turned images.
void ui_layer(Engine& engine, RenderSystem& render) {
    UiSystem& ui = engine.add_system<UiSystem>(engine);
    // The same size as the frames of the ui_layer cases. Widget sizes are in canvas units: the
    // panel is 700 wide on a screen of 640.
    ui.set_screen_size({640.0f, 360.0f});
    GameObject& canvas = make_canvas(engine, "Canvas");
    GameObject& panel = make_panel(canvas, "PausePanel", at({0.5f, 0.5f}, {0, 10}, {700, 500}));
    Text& title = make_label(panel, "Title", at({0.5f, 0.86f}, {0, 0}, {640, 80}), "Paused", 56);
    title.bold = true;
    Text& hint = make_label(panel, "Hint", at({0.5f, 0.62f}, {0, 0}, {620, 90}),
                            "Turn the wheel to steer and hold the pedals to drive.", 28);
    hint.alignment = LabelAlign::Left;
    hint.color = {0.85f, 0.9f, 1.0f, 1.0f};
    make_hold_button(panel, "Resume", at({0.5f, 0.22f}, {-220, 0}, {190, 80}), "Resume");
    // Pressed and not released, so the button is still held when the frame is drawn.
    make_hold_button(panel, "Retry", at({0.5f, 0.22f}, {0, 0}, {190, 80}), "Retry").press();
    make_hold_button(panel, "Next", at({0.5f, 0.22f}, {220, 0}, {190, 80}), "Next")
        .set_interactable(false);
    make_image(canvas, "SteeringWheel", at({0.0f, 0.0f}, {110, 30}, {180, 180}),
               {1.0f, 1.0f, 1.0f, 0.9f}, "steering_wheel")
        .set_rotation_degrees(30.0f);
    make_image(canvas, "Marker", at({1.0f, 0.0f}, {-60, 60}, {140, 60}), {0.2f, 0.8f, 0.4f, 1.0f})
        .set_rotation_degrees(-20.0f);
    attach_ui_drawing(render, ui);
}

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// a failing case would be listed as raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.name << " " << c.width << "x" << c.height << " " << quality_name(c.quality);
}

// Draws one case from nothing: a new engine, scene and renderer each time, so no case sees what
// another changed. The view is declared after the engine and so is destroyed first, while the
// engine it refers to still exists.
PixelImage draw_case(const ReferenceCase& rc, GlFlavour gl) {
    Engine engine;
    build_render_test_scene(engine);
    test::OffscreenView view(engine, rc.width, rc.height, gl);
    EXPECT_TRUE(view.ok()) << view.error();
    if (!view.ok()) {
        // The empty picture cannot match the size of a drawn reference. The expectation above has
        // already failed the test, which matters to ReferenceMutations, where a mismatch by itself
        // would count as success.
        return {};
    }
    if (gl == GlFlavour::Es) {
        // A silent fall back onto desktop GL would test nothing here.
        EXPECT_TRUE(view.gles());
        EXPECT_NE(view.render().gl_description().find("OpenGL ES"), std::string::npos)
            << view.render().gl_description();
    }
    // Set before set_up, which may step the engine itself, as high_camera does.
    view.render().set_quality(quality_settings(rc.quality));
    if (rc.set_up) {
        rc.set_up(engine, view.render());
    }
    // Steps have a fixed length, so the picture does not depend on how fast the machine is. Only
    // the second frame is returned; high_view has gone through three steps by then, one of them in
    // its set_up.
    return view.draw(2);
}

// Both suites below run every row. A new row needs a reference image of its own name and exactly
// its size, because frames of unequal size fail before any pixel is compared. Rows that leave out
// the quality are drawn at High.
const ReferenceCase kReferenceCases[] = {
    {"behind_view", 480, 270, nullptr},
    {"high_view", 480, 270, high_camera},
    {"dusk_lights", 480, 270, dusk},
    {"canvas_layer", 640, 360, canvas_layer},
    {"ui_layer", 640, 360, ui_layer},
    // The same scenes at the cheaper drawing qualities.
    {"behind_view_medium", 480, 270, nullptr, QualityLevel::Medium},
    {"behind_view_low", 480, 270, nullptr, QualityLevel::Low},
    {"dusk_lights_low", 480, 270, dusk, QualityLevel::Low},
    {"ui_layer_low", 640, 360, ui_layer, QualityLevel::Low},
};

// GoogleTest wants these names unique within a suite and made of letters, digits and underscores,
// which limits the names in the table.
std::string case_name(const ::testing::TestParamInfo<ReferenceCase>& p) {
    return p.param.name;
}

class ReferenceImages : public ::testing::TestWithParam<ReferenceCase> {};

// With KERBSIDE_UPDATE_REFERENCES=1 this is the test that writes the scene references, and it then
// passes without comparing.
TEST_P(ReferenceImages, MatchTheReference) {
    const PixelImage frame = draw_case(GetParam(), GlFlavour::Default);
    EXPECT_TRUE(test::matches_reference(frame, GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceImages, ::testing::ValuesIn(kReferenceCases), case_name);

// The same frames through an OpenGL ES 3.0 context, the path of the browser and phone
// builds: the same shaders and the same pictures.
class ReferenceImagesOnGles : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceImagesOnGles, MatchTheReference) {
    // With this set, matches_reference writes its frame instead of comparing it, so without the
    // skip the OpenGL ES frame would replace the desktop one under the same name.
    const char* update = std::getenv("KERBSIDE_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        GTEST_SKIP() << "the references are written from the desktop context";
    }
    const PixelImage frame = draw_case(GetParam(), GlFlavour::Es);
    // Differing frames go to a folder of their own, beside the desktop ones.
    EXPECT_TRUE(test::matches_reference(frame, GetParam().name,
                                        std::filesystem::path(KERBSIDE_TEST_DIR) / "reference",
                                        std::filesystem::path(KERBSIDE_TEST_OUTPUT_DIR) / "gles"));
}

INSTANTIATE_TEST_SUITE_P(ScenesOnGles, ReferenceImagesOnGles, ::testing::ValuesIn(kReferenceCases),
                         case_name);

// Small changes to the behind view's scene, each of which a player would see and the
// comparison must not let through.
struct Mutation {
    // Becomes part of the test's name, so it is held to letters, digits and underscores.
    const char* name;
    // Runs as the set_up of a ReferenceCase, before the first frame is drawn.
    std::function<void(Engine&)> apply;
};

void PrintTo(const Mutation& m, std::ostream* out) {
    *out << m.name;
}

class ReferenceMutations : public ::testing::TestWithParam<Mutation> {};

// Turns the comparison round: the changed scene must be rejected. It calls the comparison directly
// because matches_reference would write the changed frame among the output files of the real
// behind_view test, or over the reference itself when references are being updated.
TEST_P(ReferenceMutations, FailTheComparison) {
    const auto reference = PixelImage::load_png(std::filesystem::path(KERBSIDE_TEST_DIR) /
                                                "reference" / "behind_view.png");
    ASSERT_TRUE(reference);
    // Size and quality have to stay those of the behind_view row. A frame of another size is
    // rejected whatever it shows, and the test would then pass without trying the mutation.
    ReferenceCase changed{"behind_view", 480, 270,
                          [&](Engine& engine, RenderSystem&) { GetParam().apply(engine); }};
    const test::ImageDifference d =
        test::compare_with_reference_rule(draw_case(changed, GlFlavour::Default), *reference);
    EXPECT_FALSE(test::within_reference_tolerance(d))
        << GetParam().name << ": " << d.differing * 100.0 << "% off, " << d.worst_tile
        << " in the worst tile, mean " << d.mean;
}

INSTANTIATE_TEST_SUITE_P(
    BehindView, ReferenceMutations,
    ::testing::Values(Mutation{"cone_removed",
                               [](Engine& e) { e.find("Cone0")->set_active(false); }},
                      Mutation{"cone_moved_30cm",
                               [](Engine& e) {
                                   // The shift is added to the cone's own position, so the test
                                   // holds wherever the scene places it.
                                   Transform& cone = e.find("Cone0")->transform();
                                   cone.set_position(cone.position() + Vec3(0.3f, 0.0f, 0.0f));
                               }},
                      Mutation{"parked_car_recoloured",
                               [](Engine& e) {
                                   GameObject* paint =
                                       e.find("ParkedCar0")->find_descendant("Paint");
                                   // The first palette colour must differ from the one this car is
                                   // built with; otherwise the frame would not change and the test
                                   // would fail.
                                   paint->get_component<MeshRenderer>()->material.color =
                                       rgb_hex(palette::kParkedCars[0]);
                               }}),
    [](const ::testing::TestParamInfo<Mutation>& p) { return std::string(p.param.name); });

// Takes matches_reference through its outcomes in a temporary folder: a match within tolerance, a
// changed picture, another size and a reference that does not exist.
TEST(ReferenceCompare, ToleratesNoiseButNotAChangeAndShowsWhereItDiffers) {
    const auto dir = std::filesystem::temp_directory_path() / "kerbside-reference-test";
    // A run that stopped at an ASSERT never reached the clean-up at the end, so its files may
    // still be here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "reference");
    // 64x32 is 2048 pixels in 4x2 tiles, so the limit of 0.1% allows two pixels to be off.
    PixelImage reference(64, 32, {90, 120, 160, 255});
    ASSERT_TRUE(reference.write_png(dir / "reference" / "scene.png"));

    PixelImage noisy = reference;
    // Changes 22 pixels by 4 in red. That is under the channel threshold of 24, so none counts as
    // off, and the mean is 88 / 6144, about 0.014, against a limit of 1.
    for (int x = 0; x < 64; x += 3) {
        noisy.at(x, 5).r = static_cast<std::uint8_t>(noisy.at(x, 5).r + 4);
    }
    EXPECT_TRUE(test::matches_reference(noisy, "scene", dir / "reference", dir / "out"));
    // Both output files are removed on a match, so a file found there belongs to a failure.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "scene.actual.png"));

    PixelImage changed = reference;
    // The 100 pixels are about 4.9% of the frame. The block straddles four tiles, and the fullest,
    // at (0, 0), gets the 6x6 pixels from 10 to 15, so 36 against the 6 allowed.
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 20; ++x) {
            changed.at(x, y) = {250, 250, 250, 255};  // a new white block
        }
    }
    EXPECT_FALSE(test::matches_reference(changed, "scene", dir / "reference", dir / "out"));
    const auto actual = PixelImage::load_png(dir / "out" / "scene.actual.png");
    const auto diff = PixelImage::load_png(dir / "out" / "scene.diff.png");
    ASSERT_TRUE(actual && diff);
    EXPECT_EQ(actual->pixels(), changed.pixels());
    // In the block the largest channel change is 160, drawn as (255, 95, 0). Outside it the
    // reference is faded to grey: (90 + 120 + 160) / 12 + 40 gives 70.
    EXPECT_NE(diff->at(15, 15), diff->at(40, 25));  // the block stands out

    // Half the reference's width: a failure decided on size alone.
    EXPECT_FALSE(
        test::matches_reference(PixelImage(32, 32), "scene", dir / "reference", dir / "out"));

    // A reference that is absent must fail, not pass unnoticed, and the drawn frame is kept so
    // that it can be looked at.
    EXPECT_FALSE(test::matches_reference(reference, "absent", dir / "reference", dir / "out"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "absent.actual.png"));
    std::filesystem::remove_all(dir);
}

// Shows that the limit per tile does work that the limit for the whole frame cannot: the picture
// with fewer changed pixels is the one that fails.
TEST(ReferenceCompare, PassesStrayPixelsButNotAClumpOfThem) {
    const auto dir = std::filesystem::temp_directory_path() / "kerbside-reference-clump";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "reference");
    // 32768 pixels, so the frame limit allows 32 to be off and both pictures below stay under it.
    PixelImage reference(256, 128, {90, 120, 160, 255});
    ASSERT_TRUE(reference.write_png(dir / "reference" / "lot.png"));
    // Twenty stray pixels, each in a tile of its own, pass; eight in one small clump (a far
    // cone's worth) fail, though they are fewer and as small a part of the frame.
    PixelImage scattered = reference;
    for (int i = 0; i < 20; ++i) {
        // Columns 5, 21 and so on up to 149 fall in tiles 0 to 9, and rows 3 and 43 in tile rows 0
        // and 2, so no tile holds more than one.
        scattered.at(5 + 16 * (i % 10), 3 + 40 * (i / 10)) = {250, 250, 250, 255};
    }
    PixelImage clumped = reference;
    for (int k = 0; k < 8; ++k) {
        // Columns 100 and 101 and rows 60 to 63 all lie in the tile at (96, 48), which gets 8
        // against the 6 allowed. Begun at row 62, the clump would split into four and four across
        // two tiles and pass.
        clumped.at(100 + k % 2, 60 + k / 2) = {250, 250, 250, 255};
    }
    EXPECT_TRUE(test::matches_reference(scattered, "lot", dir / "reference", dir / "out"));
    EXPECT_FALSE(test::matches_reference(clumped, "lot", dir / "reference", dir / "out"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb
