// Controls sized for thumbs: where fingers play, every button and slider is at least the
// thumb's size on screen, grown from its anchored edge into the screen, and a tap on the
// grown part presses it; where they do not, every control keeps exactly the size asked.
// The full-screen ad's close button grows the same way and stays in its corner.
#include <gtest/gtest.h>

#include "engine/ads/ad_presenter.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

namespace kb::test {
namespace {

class ThumbSizeTest : public UiFixture {
  protected:
    UiRect rect_of(const char* name) {
        return engine.find(name)->get_component<RectTransform>()->screen_rect();
    }
};

TEST_F(ThumbSizeTest, ControlsReachAThumbsSizeOnlyWhereFingersPlay) {
    // A phone's landscape screen at a pixel ratio of 2: 1688 x 780 drawing pixels, a thumb
    // (48 CSS pixels) 96 of them.
    const Vec2 phone{1688.0f, 780.0f};
    const float scale = std::sqrt((phone.x / 1280.0f) * (phone.y / 720.0f));
    struct Case {
        const char* name;
        Vec2 asked;     // reference units
        float thumb;    // smallest control, pixels (0: none)
        Vec2 expected;  // pixels on screen
    };
    const Case cases[] = {
        {"LinkDesk", {180, 54}, 0.0f, Vec2(180, 54) * scale},   // no minimum: as asked
        {"LinkPhone", {180, 54}, 96.0f, {180 * scale, 96}},     // too short: a thumb tall
        {"SmallPhone", {40, 40}, 96.0f, {96, 96}},              // too small both ways
        {"BigPhone", {310, 92}, 96.0f, Vec2(310, 92) * scale},  // already large: unchanged
    };
    ui().set_screen_size(phone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().set_min_control_pixels(c.thumb);
        EXPECT_EQ(ui().thumb_layout(), c.thumb > 0.0f);
        make_button(*canvas, c.name, at({0.5f, 0.0f}, {0, 20}, c.asked), "", *controls, "Retry");
        frame();
        const UiRect r = rect_of(c.name);
        EXPECT_NEAR(r.size.x, c.expected.x, 0.01f);
        EXPECT_NEAR(r.size.y, c.expected.y, 0.01f);
        // Anchored at the bottom: the button keeps its bottom edge and grows up.
        EXPECT_NEAR(r.min.y, 20.0f * scale, 0.01f);
        engine.find(c.name)->set_active(false);
    }
    // A bad minimum is no minimum.
    for (float bad : {-5.0f, std::nanf(""), 0.0f}) {
        ui().set_min_control_pixels(bad);
        EXPECT_FALSE(ui().thumb_layout());
        EXPECT_EQ(ui().min_control_units(), 0.0f);
    }
}

TEST_F(ThumbSizeTest, ATapOnTheGrownPartPressesTheControl) {
    ui().set_screen_size({1688.0f, 780.0f});
    ui().set_min_control_pixels(96.0f);
    make_button(*canvas, "Link", at({0.5f, 0.0f}, {0, 20}, {180, 54}), "", *controls, "Retry");
    frame();
    const UiRect r = rect_of("Link");
    const float scale = ui().canvas_scale();
    // Above the 54 units asked, inside the thumb's height.
    const float y = r.min.y + 0.5f * (54.0f * scale + 96.0f);
    ASSERT_GT(y, r.min.y + 54.0f * scale);
    tap({r.center().x, y});
    EXPECT_EQ(controls->calls, std::vector<std::string>{"Retry"});
}

TEST_F(ThumbSizeTest, AScreenTooDenseForThumbsKeepsItsReferenceSizes) {
    ui().set_screen_size({1688.0f, 780.0f});
    ui().set_min_control_pixels(96.0f);
    {
        const ReferenceSizedControls reference_sized(engine);
        EXPECT_FALSE(ui().thumb_layout());
        make_button(*canvas, "Dense", at({0.5f, 0.5f}, {0, 0}, {180, 40}), "", *controls, "Retry");
    }
    EXPECT_EQ(ui().min_control_pixels(), 96.0f) << "the minimum comes back for the next screen";
    make_button(*canvas, "Roomy", at({0.5f, 0.0f}, {0, 20}, {180, 40}), "", *controls, "Retry");
    frame();
    EXPECT_NEAR(rect_of("Dense").size.y, 40.0f * ui().canvas_scale(), 0.01f);
    EXPECT_NEAR(rect_of("Roomy").size.y, 96.0f, 0.01f);
}

TEST(AdCloseButtonTest, GrowsToAThumbAndStaysInItsCorner) {
    const Vec2 canvas{1558.0f, 720.0f};
    struct Case {
        float least;
        Vec2 expected;
    };
    for (const Case& c :
         {Case{0.0f, ad_layout::kCloseButtonSize}, Case{40.0f, {190, 64}}, Case{90.0f, {190, 90}},
          Case{250.0f, {250, 250}}, Case{std::nanf(""), ad_layout::kCloseButtonSize}}) {
        SCOPED_TRACE(c.least);
        const Vec2 size = ad_layout::close_button_size(c.least);
        EXPECT_EQ(size, c.expected);
        // The top-right corner stays where the reference-sized button has it.
        const Vec2 top_right = ad_layout::close_button_origin(canvas, size) + size;
        EXPECT_EQ(top_right, ad_layout::close_button_origin(canvas) + ad_layout::kCloseButtonSize);
    }
}

}  // namespace
}  // namespace kb::test
