// The splash's title and tagline read over the scene: drawn, every pixel of their letters
// falls on the dark band behind them, and white letters keep at least 4.5:1 contrast with
// the brightest point of that band, sky included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cameras/round_cam.h"
#include "engine/render/ui_drawer.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "render/offscreen_view.h"
#include "scenes/splash_scene.h"

namespace kb {
namespace {

// Relative luminance of an sRGB colour, 0..1.
float luminance(float r, float g, float b) {
    const auto linear = [](float c) {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

float luminance(const Rgba8& p) {
    return luminance(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f);
}

TEST(SplashTitle, LettersStandOnTheBandWithEnoughContrast) {
    Engine engine;
    engine.set_store(Store::open_in_memory());
    install_services(engine, ServiceOptions{true, true, {}, false});
    test::OffscreenView view(engine, 1280, 720);
    ASSERT_TRUE(view.ok()) << view.error();
    engine.system<UiSystem>()->set_screen_size({1280.0f, 720.0f});
    attach_ui_drawing(view.render(), *engine.system<UiSystem>());
    build_splash_scene(engine);
    // Held still, so the two frames differ only by the letters.
    engine.find("MainCamera")->get_component<roundCam>()->rotationSpeed = 0.0f;
    engine.find("Loading")->set_active(false);
    const PixelImage with_text = view.draw(3);
    GameObject* title = engine.find("Title");
    GameObject* tagline = engine.find("Tagline");
    ASSERT_TRUE(title != nullptr && tagline != nullptr);
    const Vec4 ink = title->get_component<Text>()->color;
    EXPECT_EQ(ink, tagline->get_component<Text>()->color);
    title->set_active(false);
    tagline->set_active(false);
    const PixelImage without = view.draw(1);
    ASSERT_EQ(with_text.width(), without.width());

    // The band: the dark rectangle the letters were on, found as the box round them.
    int x0 = with_text.width();
    int x1 = 0;
    int y0 = with_text.height();
    int y1 = 0;
    long letters = 0;
    for (int y = 0; y < with_text.height(); ++y) {
        for (int x = 0; x < with_text.width(); ++x) {
            const Rgba8 a = with_text.at(x, y);
            const Rgba8 b = without.at(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60 &&
                std::min({a.r, a.g, a.b}) > 150) {
                ++letters;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    ASSERT_GT(letters, 2000);
    // The brightest point of the scene behind the letters, band and all.
    float brightest = 0.0f;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            brightest = std::max(brightest, luminance(without.at(x, y)));
        }
    }
    const float contrast = (luminance(ink.x, ink.y, ink.z) + 0.05f) / (brightest + 0.05f);
    EXPECT_GE(contrast, 4.5f) << "letters between (" << x0 << ", " << y0 << ") and (" << x1 << ", "
                              << y1 << ")";
    // And the letters stand in the top third, over the car's roof rather than across it.
    EXPECT_LT(y1, with_text.height() / 3);
}

}  // namespace
}  // namespace kb
