// The user interface drawn into the canvas: element rectangles land on the window pixels
// they were laid out on whatever the window's size, buttons show their state, and the
// steering wheel sprite is a wheel.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/canvas_2d.h"
#include "engine/render/pixel_image.h"
#include "engine/render/ui_drawer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builders.h"
#include "engine/ui/ui_system.h"

namespace kb {
namespace {

struct WindowCase {
    int width;
    int height;
};

class UiDrawing : public ::testing::TestWithParam<WindowCase> {};

// UiSystem lays out in window pixels and the canvas draws in window pixels: every quad of an
// image must sit exactly on the element's screen corners, turned or not.
TEST_P(UiDrawing, ImagesLandOnTheirScreenCorners) {
    const WindowCase w = GetParam();
    Engine engine;
    UiSystem& ui = engine.add_system<UiSystem>(engine);
    ui.set_screen_size({static_cast<float>(w.width), static_cast<float>(w.height)});
    GameObject& canvas = make_canvas(engine, "Canvas");
    Image& wheel = make_image(canvas, "Wheel", at({0.0f, 0.0f}, {40, 40}, {220, 220}), Vec4(1.0f),
                              "steering_wheel");
    wheel.set_rotation_degrees(35.0f);
    Image& bar = make_image(canvas, "Bar", at({1.0f, 1.0f}, {-20, -20}, {300, 40}));

    GlyphAtlas atlas(64);
    Canvas2D c(atlas);
    c.begin_frame(w.width, w.height);
    draw_ui(ui, c);
    ASSERT_EQ(c.quads().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const CanvasQuad& q = c.quads()[static_cast<std::size_t>(i)];
        const auto sc = (i == 0 ? wheel : bar).rect_transform()->screen_corners();
        // Screen corners run bottom-left, top-left, top-right, bottom-right; quad corners
        // bottom-left, bottom-right, top-right, top-left.
        const Vec2 expected[4] = {sc[0], sc[3], sc[2], sc[1]};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(q.corners[k].x, expected[k].x, 0.05f) << i << " corner " << k;
            EXPECT_NEAR(q.corners[k].y, expected[k].y, 0.05f) << i << " corner " << k;
        }
    }
    EXPECT_EQ(c.quads()[0].fill, CanvasQuad::Fill::PixelImage);
    EXPECT_EQ(c.quads()[1].fill, CanvasQuad::Fill::Color);
}

INSTANTIATE_TEST_SUITE_P(Windows, UiDrawing,
                         ::testing::Values(WindowCase{1280, 720}, WindowCase{2560, 1440},
                                           WindowCase{1920, 720}, WindowCase{800, 900}));

TEST(UiDrawing, ButtonsShowPressedAndDisabled) {
    Engine engine;
    UiSystem& ui = engine.add_system<UiSystem>(engine);
    GameObject& canvas = make_canvas(engine, "Canvas");
    Button& idle = make_hold_button(canvas, "Idle", at({0.5f, 0.5f}, {-300, 0}, {200, 80}), "");
    Button& held = make_hold_button(canvas, "Held", at({0.5f, 0.5f}, {0, 0}, {200, 80}), "");
    Button& off = make_hold_button(canvas, "Off", at({0.5f, 0.5f}, {300, 0}, {200, 80}), "");
    ASSERT_TRUE(held.press());
    off.set_interactable(false);

    GlyphAtlas atlas(64);
    Canvas2D c(atlas);
    c.begin_frame(1280, 720);
    draw_ui(ui, c);
    ASSERT_EQ(c.quads().size(), 3u);
    const Vec4 a = c.quads()[0].color;
    const Vec4 b = c.quads()[1].color;
    const Vec4 d = c.quads()[2].color;
    EXPECT_EQ(a, idle.get_component<Image>()->color);
    EXPECT_GT(c.quads()[0].corner_radius, 0.0f);  // buttons are rounded
    EXPECT_LT(b.x + b.y + b.z, 0.85f * (a.x + a.y + a.z));
    EXPECT_EQ(b.w, a.w);
    EXPECT_LT(d.w, 0.75f * a.w);
    EXPECT_LT(std::abs(d.x - d.z), 0.5f * std::abs(a.x - a.z));  // towards grey
}

TEST(UiDrawing, SteeringWheelIsARingWithSpokesAndAHub) {
    const auto wheel = ui_sprite("steering_wheel");
    ASSERT_TRUE(wheel);
    EXPECT_FALSE(ui_sprite(""));
    EXPECT_FALSE(ui_sprite("no_such_sprite"));
    const int n = wheel->width();
    const auto alpha = [&](float fx, float fy) {
        return wheel->at(static_cast<int>(fx * n), static_cast<int>(fy * n)).a;  // rows from top
    };
    EXPECT_GT(alpha(0.5f, 0.5f), 200);   // hub
    EXPECT_GT(alpha(0.5f, 0.06f), 200);  // rim at the top
    EXPECT_GT(alpha(0.06f, 0.5f), 200);  // rim at the left
    EXPECT_GT(alpha(0.25f, 0.5f), 200);  // left spoke
    EXPECT_GT(alpha(0.5f, 0.75f), 200);  // lower spoke
    EXPECT_LT(alpha(0.5f, 0.27f), 20);   // open above the hub
    EXPECT_LT(alpha(0.3f, 0.7f), 20);    // open between spokes
    EXPECT_LT(alpha(0.01f, 0.01f), 20);  // outside the rim
}

}  // namespace
}  // namespace kb
