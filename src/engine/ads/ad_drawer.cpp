/*
 * Paints the ad layer from the presenter's state and changes none of that state. Each call redraws
 * the banners that are on screen, then the full-screen ad if one is open, so the ad lies over the
 * banners. Sizes and origins come from the ad_layout helpers, in canvas units with the origin at
 * the bottom left, so a larger y is higher up. Attaching registers this drawing as an overlay that
 * keeps a reference to the presenter.
 */
#include "engine/ads/ad_drawer.h"

#include <cmath>
#include <string>

#include "engine/ads/ad_presenter.h"
#include "engine/render/canvas_2d.h"
#include "engine/render/render_system.h"

namespace kb {

namespace {

const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kInk{0.12f, 0.13f, 0.16f, 1.0f};
const Vec4 kBannerFill{0.96f, 0.93f, 0.80f, 1.0f};
const Vec4 kBannerEdge{0.55f, 0.45f, 0.15f, 1.0f};
const Vec4 kBadge{0.85f, 0.25f, 0.15f, 1.0f};
const Vec4 kBackdrop{0.04f, 0.05f, 0.08f, 1.0f};
// The close button under the mouse, and the focus ring round it (as on the game's panels).
const Vec4 kHoverWhite{1.0f, 0.97f, 0.85f, 1.0f};
const Vec4 kRingColor{1.0f, 0.86f, 0.2f, 1.0f};
constexpr float kRingGap = 8.0f;
constexpr float kRingWidth = 4.0f;

// The match is exact and case-sensitive; every other name, an empty one included, gets the teal.
Vec4 network_colour(const std::string& network) {
    return network == "Quorin" ? Vec4{0.42f, 0.27f, 0.66f, 1.0f} : Vec4{0.12f, 0.52f, 0.58f, 1.0f};
}

// Turns canvas units back into dp for the label. Rounding to the nearest whole number absorbs
// float error, so a standard banner reads "320 x 50" rather than 319.
std::string dp_size(const Vec2& units) {
    const auto dp = [](float v) {
        return std::to_string(static_cast<int>(std::lround(v / ad_layout::kUnitsPerDp)));
    };
    return dp(units.x) + " x " + dp(units.y);
}

// Wrapping is off, so a long ad unit id stays on one line instead of spilling into the rows
// beneath it.
TextStyle text(float size, Vec4 colour, TextAlign align = TextAlign::MiddleCenter,
               FontWeight weight = FontWeight::Regular) {
    TextStyle s;
    s.size = size;
    s.color = colour;
    s.align = align;
    s.weight = weight;
    s.wrap = false;
    return s;
}

void draw_banner(const BannerSlot& banner, Canvas2D& canvas) {
    const Vec2 size = ad_layout::banner_size(banner.size, canvas.size());
    const Vec2 at = ad_layout::banner_origin(banner.position, size, canvas.size());
    const float edge = 2.0f;
    canvas.draw_rect({at.x, at.y, size.x, size.y}, kBannerEdge);
    // Painted over the edge rectangle and inset by 2 units on each side, which leaves the edge
    // colour showing as a thin frame.
    canvas.draw_rect({at.x + edge, at.y + edge, size.x - 2 * edge, size.y - 2 * edge}, kBannerFill);
    // The height here is in canvas units, not dp. It picks between stacked, centred lines and a
    // strip with the text beside the badge.
    const bool large = size.y > 100.0f;
    // The badge that says what this is.
    const Rect badge = large ? Rect{at.x + 10, at.y + size.y - 38, 84, 28}
                             : Rect{at.x + 8, at.y + 0.5f * size.y - 13, 76, 26};
    QuadStyle badge_style;
    badge_style.color = kBadge;
    badge_style.corner_radius = 6.0f;
    canvas.draw_rect(badge, badge_style);
    canvas.draw_text("TEST AD", badge, text(14, kWhite, TextAlign::MiddleCenter, FontWeight::Bold));
    if (large) {
        const std::string what = banner.network + " test banner, " + dp_size(size);
        canvas.draw_text("Test banner", {at.x, at.y + 0.5f * size.y, size.x, 50},
                         text(32, kInk, TextAlign::MiddleCenter, FontWeight::Bold));
        canvas.draw_text(what, {at.x, at.y + 0.5f * size.y - 36, size.x, 30}, text(16, kInk));
        canvas.draw_text(banner.ad_unit_id, {at.x, at.y + 12, size.x, 26}, text(13, kInk));
    } else {
        const float left = badge.x + badge.width + 10;
        // The text gets what the badge leaves: left is at.x + 8 + 76 + 10, so the width is size.x
        // - 94 - 6, or 100 units less than the banner.
        const float width = at.x + size.x - left - 6;
        const float half = 0.5f * size.y;
        // The upper half holds the title and the lower half the network and unit id, each 3 units
        // clear of the banner's edge.
        canvas.draw_text("Test banner, " + dp_size(size), {left, at.y + half, width, half - 3},
                         text(15, kInk, TextAlign::MiddleLeft, FontWeight::Bold));
        canvas.draw_text(banner.network + "  " + banner.ad_unit_id,
                         {left, at.y + 3, width, half - 3}, text(12, kInk, TextAlign::MiddleLeft));
    }
}

void draw_fullscreen(const AdPresenter& ads, const FullScreenAd& ad, Canvas2D& canvas) {
    // The ad covers the game and its interface entirely, so none of that is drawn beneath it.
    canvas.cover_screen();
    const Vec2 c = canvas.size();
    canvas.draw_rect({0, 0, c.x, c.y}, kBackdrop);

    // The advert itself: a card in the network's colour, saying plainly that it is a test.
    const Vec2 card = ad_layout::kCardSize;
    const Vec2 at = ad_layout::card_origin(c);
    QuadStyle card_style;
    card_style.color = network_colour(ad.network);
    card_style.corner_radius = 28.0f;
    canvas.draw_rect({at.x, at.y, card.x, card.y}, card_style);
    canvas.draw_text("TEST AD", {at.x, at.y + card.y - 150, card.x, 110},
                     text(84, kWhite, TextAlign::MiddleCenter, FontWeight::Bold));
    canvas.draw_text(ad.network + " " + ad.title, {at.x, at.y + card.y - 220, card.x, 50},
                     text(34, kWhite));
    canvas.draw_text(ad.rewarded ? "Watch to the end to earn the reward" : "Full-screen ad",
                     {at.x, at.y + 120, card.x, 40}, text(24, kWhite));
    canvas.draw_text(ad.ad_unit_id, {at.x, at.y + 40, card.x, 40},
                     text(20, {0.85f, 0.9f, 0.95f, 1.0f}));

    // The countdown, top left.
    const float left = ads.seconds_left();
    std::string countdown;
    // Rounded up, so 4.2 seconds left reads "5 s" and the last fraction still reads "1 s"; zero
    // goes to the other branch and is never shown as a number.
    if (left > 0.0f) {
        const int seconds = static_cast<int>(std::ceil(left));
        countdown = (ad.rewarded ? "Reward in " : "Ad ends in ") + std::to_string(seconds) + " s";
    } else {
        countdown = ad.rewarded ? "Reward earned" : "Ad over";
    }
    canvas.draw_text(countdown, {32, c.y - 88, 500, 64},
                     text(30, kWhite, TextAlign::MiddleLeft, FontWeight::Bold));

    // Progress along the bottom edge.
    const float done = ad.seconds > 0.0f ? 1.0f - left / ad.seconds : 1.0f;
    canvas.draw_rect({0, 0, c.x, 10}, {0.2f, 0.22f, 0.26f, 1.0f});
    canvas.draw_rect({0, 0, c.x * done, 10}, network_colour(ad.network));

    // The close button, top right: a skip while the countdown runs.
    const Vec2 size = ad_layout::close_button_size(
        canvas.scale() > 0.0f ? ads.min_control_pixels() / canvas.scale() : 0.0f);
    // The presenter's click and hover tests use these same size and origin helpers. Change the
    // placement there, not here, or the drawn button and the area that responds will part. The
    // minimum is divided by the canvas scale to turn pixels into units: 96 pixels at scale 1.5 ask
    // for 64.
    const Vec2 button = ad_layout::close_button_origin(c, size);
    QuadStyle button_style;
    button_style.color = left > 0.0f ? Vec4{0.8f, 0.82f, 0.86f, 1.0f} : kWhite;
    if (ads.close_hovered()) {
        button_style.color = left > 0.0f ? Vec4{0.93f, 0.94f, 0.97f, 1.0f} : kHoverWhite;
    }
    button_style.corner_radius = 32.0f;
    if (ads.focus_ring_visible()) {
        // The focus ring of the game's panels: the keys and pads press this button.
        QuadStyle ring;
        ring.color = kRingColor;
        // Each corner radius grows by the distance its outline stands off, so the curves stay
        // parallel: 32 for the button, 40 for the gap, 44 for the ring.
        ring.corner_radius = button_style.corner_radius + kRingGap + kRingWidth;
        const float out = kRingGap + kRingWidth;
        canvas.draw_rect({button.x - out, button.y - out, size.x + 2 * out, size.y + 2 * out},
                         ring);
        // The order matters: the ring is a filled shape, this backdrop-coloured one hides all but
        // its outer 4 units, and the button goes on top.
        QuadStyle gap;
        gap.color = kBackdrop;
        gap.corner_radius = button_style.corner_radius + kRingGap;
        canvas.draw_rect({button.x - kRingGap, button.y - kRingGap, size.x + 2 * kRingGap,
                          size.y + 2 * kRingGap},
                         gap);
    }
    canvas.draw_rect({button.x, button.y, size.x, size.y}, button_style);
    canvas.draw_text(left > 0.0f ? "Skip >>" : "Close  X", {button.x, button.y, size.x, size.y},
                     text(26, kInk, TextAlign::MiddleCenter, FontWeight::Bold));
    if (ad.rewarded && left > 0.0f) {
        // The box reaches 110 units further left than the button but ends at the same right edge,
        // where the text is aligned.
        canvas.draw_text("Skipping earns nothing",
                         {button.x - 110, button.y - 44, size.x + 110, 36},
                         text(20, {0.8f, 0.82f, 0.86f, 1.0f}, TextAlign::MiddleRight));
    }
}

}  // namespace

void draw_ads(const AdPresenter& ads, Canvas2D& canvas) {
    for (const auto& banner : ads.banners()) {
        if (banner->on_screen()) {
            draw_banner(*banner, canvas);
        }
    }
    if (const FullScreenAd* ad = ads.fullscreen()) {
        draw_fullscreen(ads, *ad, canvas);
    }
}

int attach_ad_drawing(RenderSystem& render, const AdPresenter& ads) {
    return render.add_overlay([&ads](Canvas2D& canvas) { draw_ads(ads, canvas); });
}

}  // namespace kb
