// The interface scale: a canvas whose controls sit along the screen's edges grows with it as
// far as its layout still fits the screen, the whole reference layout does not grow on a 16:9
// screen, and what a pointer presses follows what is drawn.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

namespace kb::test {
namespace {

class InterfaceScaleTest : public UiFixture {};

TEST_F(InterfaceScaleTest, EdgeControlsGrowAsFarAsTheLayoutFits) {
    ui().set_screen_size({1280, 720});
    GameObject& edges = make_canvas(engine, "Edges", 5);
    edges.get_component<Canvas>()->layout_size = {960, 470};
    make_button(edges, "Corner", at({1, 0}, {-100, 100}, {100, 100}), "", *controls, "Retry");
    const Canvas* full = canvas->get_component<Canvas>();
    struct Case {
        float asked;
        float edges;  // the edge canvas's scale
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{1.2f, 1.2f}, Case{1.5f, 1280.0f / 960.0f},
                          Case{3.0f, 1280.0f / 960.0f}, Case{0.5f, 1.0f}}) {
        SCOPED_TRACE(c.asked);
        ui().set_interface_scale(c.asked);
        EXPECT_FLOAT_EQ(ui().canvas_scale(edges.get_component<Canvas>()), c.edges);
        EXPECT_FLOAT_EQ(ui().canvas_scale(full), 1.0f) << "the whole layout never grows at 16:9";
    }
    // Where the screen is short of the layout already, a canvas is never made smaller.
    ui().set_screen_size({2560, 720});
    ui().set_interface_scale(1.5f);
    EXPECT_FLOAT_EQ(ui().canvas_scale(full), ui().canvas_scale());
    ui().set_screen_size({1280, 720});

    // The corner button at 1.2: 120 pixels square, its corner 120 pixels in from the screen's
    // (its centre 180), and a tap there presses it.
    ui().set_interface_scale(1.2f);
    frame();
    const UiRect r = engine.find("Corner")->get_component<RectTransform>()->screen_rect();
    EXPECT_NEAR(r.size.x, 120.0f, 0.01f);
    EXPECT_NEAR(r.min.x + 0.5f * r.size.x, 1280.0f - 180.0f, 0.01f);
    EXPECT_NEAR(r.min.y + 0.5f * r.size.y, 180.0f, 0.01f);
    tap({1280.0f - 180.0f, 235.0f});  // inside only once it has grown
    EXPECT_EQ(controls->calls, std::vector<std::string>{"Retry"});
}

}  // namespace
}  // namespace kb::test
