// The renderer's hooks for other parts of the game: physics contact markers, 2D overlays
// and screenshots asked for during play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl_canvas_renderer.h"
#include "engine/render/gl_program.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "engine/render/scene_view.h"
#include "engine/render/sun_light.h"
#include "render/offscreen_view.h"

namespace kb {
namespace {

bool magenta(const Rgba8& p) {
    return p.r > 200 && p.g < 80 && p.b > 180;
}

TEST(RenderSystem, ShowsContactMarkersOnlyWhileSwitchedOn) {
    Engine engine;
    engine.create_object("Camera").add_component<Camera>();  // at the origin, looking along +z
    test::OffscreenView view(engine, 160, 90);
    ASSERT_TRUE(view.ok()) << view.error();
    // Unsmoothed, so that the marker of a pixel or two keeps its own colour.
    RenderQuality unsmoothed = quality_settings(QualityLevel::Medium);
    unsmoothed.smooth_edges = false;
    view.render().set_quality(unsmoothed);
    int asked = 0;
    view.render().set_contact_source([&] {
        ++asked;
        // Half a pixel right of and below the view's centre: on the middle of pixel (80, 45).
        return std::vector<Vec3>{{0.032f, -0.032f, 5}};
    });
    EXPECT_FALSE(magenta(view.draw().at(80, 45)));
    EXPECT_EQ(asked, 0);  // not even asked while hidden
    view.render().set_show_contacts(true);
    EXPECT_TRUE(magenta(view.draw().at(80, 45)));
    EXPECT_EQ(asked, 1);
}

TEST(RenderSystem, OverlaysDrawInOrderUntilRemoved) {
    Engine engine;
    test::OffscreenView view(engine, 128, 72);
    ASSERT_TRUE(view.ok()) << view.error();
    const int red = view.render().add_overlay([](Canvas2D& c) {
        c.draw_rect({0, 0, c.size().x, c.size().y}, Vec4(1, 0, 0, 1));
    });
    view.render().add_overlay([](Canvas2D& c) {
        c.draw_rect({0, 0, 640, c.size().y}, Vec4(0, 0, 1, 1));
    });
    PixelImage frame = view.draw();
    EXPECT_EQ(frame.at(10, 36), (Rgba8{0, 0, 255, 255}));   // left half: blue drawn last
    EXPECT_EQ(frame.at(120, 36), (Rgba8{255, 0, 0, 255}));  // right half: red
    view.render().remove_overlay(red);
    frame = view.draw();
    EXPECT_EQ(frame.at(120, 36).r, 28);  // the clear colour again
    EXPECT_EQ(view.render().stats().canvas_quads, 1);
}

// A box before the camera, and a see-through red rect over the left half of the screen, with
// the box's colour and the rect's left edge changed between frames as the test says.
struct LayerScene {
    Engine engine;
    MeshRenderer* mesh = nullptr;
    float left = 0.0f;
    Vec4 colour{1, 0, 0, 0.5f};
    std::unique_ptr<test::OffscreenView> view;
    explicit LayerScene(const Vec4& box_colour) {
        engine.create_object("Camera").add_component<Camera>();
        GameObject& box = engine.create_object("Box");
        box.transform().set_position({0, 0, 5});
        mesh = &box.add_component<MeshRenderer>(Mesh::box(), Material::colored(box_colour));
        view = std::make_unique<test::OffscreenView>(engine, 128, 72);
        view->render().add_overlay([this](Canvas2D& c) {
            c.draw_rect({left, 0, 640, 720}, colour);
            c.draw_rect({1000, 600, 200, 100}, Vec4(0, 0, 1, 1));  // never changes
        });
    }
};

TEST(RenderSystem, TheInterfaceIsDrawnAgainOnlyWhenItChanges) {
    const Vec4 green(0, 1, 0, 1);
    const Vec4 blue(0, 0, 1, 1);
    PixelImage fresh_blue;
    {
        LayerScene scene(blue);
        ASSERT_TRUE(scene.view->ok()) << scene.view->error();
        fresh_blue = scene.view->draw();
    }
    LayerScene scene(green);
    test::OffscreenView& view = *scene.view;
    const PixelImage first = view.draw();
    EXPECT_TRUE(view.render().stats().canvas_redrawn);
    // The 3D view changes beneath an unchanged interface: the layer is kept, and laid over
    // the new 3D view just as a fresh drawing of both would be.
    scene.mesh->material.color = blue;
    const PixelImage kept = view.draw();
    EXPECT_FALSE(view.render().stats().canvas_redrawn);
    EXPECT_NE(kept.at(60, 36), first.at(60, 36));  // the box's left half, under the rect
    for (const auto& [x, y] : {std::pair{60, 36}, {20, 10}, {100, 36}}) {
        const Rgba8 a = kept.at(x, y);
        const Rgba8 b = fresh_blue.at(x, y);
        EXPECT_NEAR(a.r, b.r, 2) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 2) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 2) << x << "," << y;
    }
    // The interface changes: drawn again, the rect now over the right half only.
    scene.left = 640.0f;
    const PixelImage moved = view.draw();
    EXPECT_TRUE(view.render().stats().canvas_redrawn);
    EXPECT_LT(moved.at(20, 10).r, kept.at(20, 10).r);  // no red over the left any more
    EXPECT_GT(moved.at(80, 10).r, kept.at(80, 10).r);
    scene.colour = {1, 1, 1, 1};
    const PixelImage white = view.draw();
    EXPECT_EQ(white.at(80, 10), (Rgba8{255, 255, 255, 255}));
    EXPECT_TRUE(view.render().stats().canvas_redrawn);
    // Only the changed part was drawn again; the unchanged blue rect is still there.
    EXPECT_EQ(white.at(110, 7), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(first.at(110, 7), (Rgba8{0, 0, 255, 255}));
    view.draw();
    EXPECT_FALSE(view.render().stats().canvas_redrawn);
}

TEST(RenderSystem, AShadeOverTheWholeWindowLooksTheSameLaidOnTheSmallerViewAsOverTheWindow) {
    // A box before the camera, a see-through shade over everything and a button on it, the
    // 3D view drawn at three quarters of the window and scaled up (quality low).
    Engine engine;
    engine.create_object("Camera").add_component<Camera>();
    GameObject& box = engine.create_object("Box");
    box.transform().set_position({0, 0, 5});
    box.add_component<MeshRenderer>(Mesh::box(), Material::colored({0.9f, 0.6f, 0.2f, 1}));
    test::OffscreenView view(engine, 128, 72);
    ASSERT_TRUE(view.ok()) << view.error();
    view.render().set_quality(quality_settings(QualityLevel::Low));
    const Vec4 shade(0.1f, 0.2f, 0.6f, 0.5f);
    bool shaded = false;
    view.render().add_overlay([&](Canvas2D& c) {
        if (shaded) {
            c.draw_rect({0, 0, c.size().x, c.size().y}, shade);
        }
        c.draw_rect({1000, 600, 200, 100}, Vec4(0, 1, 0, 1));
    });
    view.draw();
    const PixelImage plain = view.draw();
    shaded = true;
    view.draw();
    const PixelImage dimmed = view.draw();
    int box_pixels = 0;
    int button_pixels = 0;
    float worst = 0.0f;  // the largest channel's step from the shade laid over the window
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 128; ++x) {
            const Rgba8 p = plain.at(x, y);
            const Rgba8 d = dimmed.at(x, y);
            if (p == Rgba8{0, 255, 0, 255}) {
                button_pixels += d == p ? 1 : 0;  // the button over the shade
                continue;
            }
            box_pixels += p.r > 150 ? 1 : 0;
            const float a = shade.w;
            const Vec3 want = 255.0f * Vec3(shade) * a + Vec3(p.r, p.g, p.b) * (1.0f - a);
            const Vec3 got(d.r, d.g, d.b);
            const Vec3 off = glm::abs(got - want);
            worst = std::max({worst, off.x, off.y, off.z});
        }
    }
    EXPECT_LE(worst, 2.0f);
    EXPECT_GT(box_pixels, 100);  // the box is there to be shaded
    EXPECT_GT(button_pixels, 100);
}

TEST(CanvasLayer, AShadeIsAPlainSeeThroughColourOverTheWholeWindowBeneathTheRest) {
    const auto quad = [](float x0, float y0, float x1, float y1) {
        CanvasQuad q;
        q.corners[0] = {x0, y0};
        q.corners[1] = {x1, y0};
        q.corners[2] = {x1, y1};
        q.corners[3] = {x0, y1};
        q.color = {0, 0, 0, 0.2f};
        return q;
    };
    const CanvasQuad shade = quad(0, 0, 1280, 720);
    CanvasQuad opaque = shade;
    opaque.color.w = 1.0f;
    CanvasQuad clear = shade;
    clear.color.w = 0.0f;
    CanvasQuad rounded = shade;
    rounded.corner_radius = 8.0f;
    CanvasQuad image = shade;
    image.fill = CanvasQuad::Fill::PixelImage;
    CanvasQuad turned = shade;
    turned.corners[1].y = 5.0f;
    const CanvasQuad button = quad(100, 100, 300, 160);
    const struct {
        std::vector<CanvasQuad> quads;
        bool is_shade;
    } cases[] = {
        {{shade, button}, true},
        {{quad(-2, -2, 1300, 730)}, true},  // past the window's edges
        {{button, shade}, false},           // something under it
        {{quad(0, 0, 1280, 700)}, false},   // short of the bottom rows
        {{opaque}, false},
        {{clear}, false},
        {{rounded}, false},
        {{image}, false},
        {{turned}, false},
        {{}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(GlCanvasRenderer::is_shade(cases[i].quads, 1280, 720), cases[i].is_shade) << i;
    }
}

TEST(CanvasLayer, TheChangedRectHoldsTheOldAndNewBoundsOfEveryChangedQuad) {
    auto quad = [](float x, float y, float w, float h) {
        CanvasQuad q;
        q.corners[0] = {x, y};
        q.corners[1] = {x + w, y};
        q.corners[2] = {x + w, y + h};
        q.corners[3] = {x, y + h};
        q.size = {w, h};
        return q;
    };
    const std::vector<CanvasQuad> before = {quad(10, 10, 20, 20), quad(100, 50, 10, 10)};
    struct Case {
        const char* what;
        std::vector<CanvasQuad> after;
        std::array<int, 4> expected;
    };
    CanvasQuad recoloured = before[1];
    recoloured.color = {1, 0, 0, 1};
    const std::vector<Case> cases = {
        {"nothing changed", before, {0, 0, 0, 0}},
        {"a colour changed", {before[0], recoloured}, {99, 49, 111, 61}},
        {"a quad moved", {quad(40, 10, 20, 20), before[1]}, {9, 9, 61, 31}},
        {"a quad more", {before[0], before[1], quad(0, 0, 5, 5)}, {0, 0, 200, 100}},
        {"moved off the window's edge", {before[0], quad(190, 90, 50, 50)}, {99, 49, 200, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlCanvasRenderer::changed_rect(before, c.after, 200, 100), c.expected) << c.what;
    }
}

TEST(RenderSystem, ScreenshotsAskedForDuringPlayAreWrittenOrReported) {
    Engine engine;
    test::OffscreenView view(engine, 64, 36);
    ASSERT_TRUE(view.ok()) << view.error();
    const auto dir = std::filesystem::temp_directory_path() / "kerbside-render-shot";
    std::filesystem::create_directories(dir);
    std::vector<std::pair<bool, std::string>> results;
    auto record = [&](bool ok, const std::string& message) { results.emplace_back(ok, message); };
    view.render().request_screenshot(dir / "frame.png", record);
    view.render().request_screenshot(dir / "missing" / "frame.png", record);
    EXPECT_TRUE(results.empty());  // written when the frame is drawn
    view.draw();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].first);
    const auto image = PixelImage::load_png(dir / "frame.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 64);
    EXPECT_FALSE(results[1].first);
    EXPECT_NE(results[1].second.find("missing"), std::string::npos) << results[1].second;
    std::filesystem::remove_all(dir);
}

// Every program a frame can use is built before the game goes on past its first frames: after
// that, no quality level, number of lamps, sun with or without shadows, textured piece,
// contact marker or interface makes the renderer build another (a first use would stop the
// frame while the driver builds it).
TEST(RenderSystem, AfterTheWarmUpNoFrameBuildsAProgram) {
    for (GlFlavour gl : {GlFlavour::Default, GlFlavour::Es}) {
        Engine engine;
        engine.create_object("Camera").add_component<Camera>();
        GameObject& sun_object = engine.create_object("Sun");
        SunLight& sun = sun_object.add_component<SunLight>();
        GameObject& plain = engine.create_object("Plain");
        plain.transform().set_position({-1, 0, 5});
        plain.add_component<MeshRenderer>(Mesh::box(), Material::colored({0.8f, 0.8f, 0.8f, 1}));
        GameObject& textured = engine.create_object("Textured");
        textured.transform().set_position({1, 0, 5});
        Material checked = Material::colored({1, 1, 1, 1});
        checked.texture = std::make_shared<PixelImage>(4, 4, Rgba8{200, 40, 40, 255});
        textured.add_component<MeshRenderer>(Mesh::box(), checked);
        std::vector<GameObject*> lamps;
        for (int i = 0; i < SceneView::kMaxLights; ++i) {
            GameObject& lamp = engine.create_object("Lamp");
            lamp.transform().set_position({-2.0f + 0.5f * static_cast<float>(i), 1, 4});
            lamp.add_component<PointLight>(Vec3(1, 0.5f, 0.2f), 2.0f, 4.0f);
            lamp.set_active(false);
            lamps.push_back(&lamp);
        }
        test::OffscreenView view(engine, 96, 54, gl);
        ASSERT_TRUE(view.ok()) << view.error();
        view.render().add_overlay([](Canvas2D& c) {
            QuadStyle rounded;
            rounded.color = Vec4(0, 0, 1, 0.5f);
            rounded.corner_radius = 12.0f;
            c.draw_rect({10, 10, 200, 80}, rounded);
            c.draw_text("kerbside", {20, 20, 300, 60}, TextStyle{});
        });
        view.render().set_contact_source([] { return std::vector<Vec3>{{0, 0, 4}}; });

        view.draw();
        EXPECT_FALSE(view.render().programs_ready()) << "the first frame builds only its own";
        // The rest a few a frame (each drawn with once, which a software rasteriser takes
        // its time over).
        for (int frame = 0; frame < 200 && !view.render().programs_ready(); ++frame) {
            view.draw();
        }
        ASSERT_TRUE(view.render().programs_ready());
        EXPECT_EQ(view.render().programs_progress(), 1.0f);
        const long started = GlProgram::programs_started();
        const long finished = GlProgram::programs_finished();
        for (QualityLevel level : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
            // Another quality draws into another kind of target: the programs are drawn with
            // again there, and none is built.
            view.render().set_quality(quality_settings(level));
            for (int frame = 0; frame < 200 && !view.render().programs_ready(); ++frame) {
                view.draw();
            }
            ASSERT_TRUE(view.render().programs_ready()) << quality_name(level);
            for (bool shadows : {true, false}) {
                sun.shadows = shadows;
                for (int lit = 0; lit <= SceneView::kMaxLights; ++lit) {
                    for (int i = 0; i < SceneView::kMaxLights; ++i) {
                        lamps[static_cast<std::size_t>(i)]->set_active(i < lit);
                    }
                    view.render().set_show_contacts(lit % 2 == 1);
                    view.draw();
                    EXPECT_EQ(GlProgram::programs_started(), started)
                        << quality_name(level) << ", shadows " << shadows << ", lamps " << lit;
                    EXPECT_EQ(GlProgram::programs_finished(), finished)
                        << quality_name(level) << ", shadows " << shadows << ", lamps " << lit;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kb
