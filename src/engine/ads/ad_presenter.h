#pragma once
// What the ad networks put on the screen: banners at their size and position, and at most
// one full-screen ad at a time with its countdown and its close button. While a full-screen
// ad is up, the game's input is blocked and its sound muted; both come back when it closes.
// The viewer (a player clicking, or a script) decides how a full-screen ad ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/ad_settings.h"
#include "engine/ads/pelmar_network.h"
#include "engine/core/engine_system.h"
#include "engine/core/math_types.h"

namespace kb {

class Engine;

// One banner on the screen, kept by the network's banner view.
struct BannerSlot {
    std::string network;  // "Pelmar"
    std::string ad_unit_id;
    PelmarAdSize size = PelmarAdSize::Banner;
    PelmarAdPosition position = PelmarAdPosition::Top;
    bool loaded = false;   // it has something to show
    bool visible = false;  // shown (or not hidden since its last load)
    bool on_screen() const { return loaded && visible; }
};

// A full-screen ad as the network hands it over to be shown.
struct FullScreenAd {
    std::string network;  // "Pelmar", "Quorin"
    std::string title;    // "Interstitial", "Rewarded video", a placement name
    std::string ad_unit_id;
    float seconds = 5.0f;  // the countdown
    bool rewarded = false;
    // The countdown has run out (a rewarded ad pays here); called once at most.
    std::function<void()> on_completed;
    // The ad has left the screen: `completed` when its countdown had run out.
    std::function<void(bool completed)> on_closed;
    // The viewer clicked the advert itself (which would take them to the advertiser).
    std::function<void()> on_clicked;
};

// Where things go on the canvas, in reference units (1280 x 720 or wider / taller, origin
// bottom-left). One dp of the network is one reference unit, so that the large banner at the
// bottom-left stays clear of the result panels' buttons.
namespace ad_layout {
constexpr float kUnitsPerDp = 1.0f;
Vec2 banner_size(PelmarAdSize size, Vec2 canvas);
// The bottom-left corner and size of a banner.
Vec2 banner_origin(PelmarAdPosition position, Vec2 size, Vec2 canvas);
// The full-screen ad's close (skip) button, and the advert's card in the middle.
Vec2 close_button_origin(Vec2 canvas);
constexpr Vec2 kCloseButtonSize{190.0f, 64.0f};
// The close button at least `least` units tall and wide (a thumb's size where fingers play),
// and its bottom-left corner for that size: it stays in the top-right corner.
Vec2 close_button_size(float least);
Vec2 close_button_origin(Vec2 canvas, Vec2 size);
constexpr Vec2 kCardSize{760.0f, 400.0f};
inline Vec2 card_origin(Vec2 canvas) {
    return 0.5f * (canvas - kCardSize);
}
}  // namespace ad_layout

class AdPresenter : public EngineSystem {
  public:
    AdPresenter(Engine& engine, bool headless);
    ~AdPresenter() override;

    // --- Banners ---
    std::shared_ptr<BannerSlot> add_banner(BannerSlot slot);
    // The banners that exist now, oldest first (destroyed ones are gone).
    std::vector<std::shared_ptr<const BannerSlot>> banners() const;

    // --- The full-screen ad ---
    // Puts it up; false when one is already up (nothing happens then).
    bool open(FullScreenAd ad);
    bool fullscreen_up() const { return current_.has_value(); }
    const FullScreenAd* fullscreen() const { return current_ ? &current_->ad : nullptr; }
    float seconds_left() const;
    bool completed() const { return current_ && current_->completed; }
    // The viewer presses the close button: before the countdown ends it skips the ad.
    // False when no full-screen ad is up.
    bool press_close();
    // A click or tap at a point of the window (pixels, origin bottom-left) of this drawable
    // size: on the button it closes the ad, on the advert it clicks it. True when a
    // full-screen ad took it (every click does while one is up).
    bool click(Vec2 pixel, Vec2 drawable);
    // The mouse moved to a point of the window: the close button lights up under it, and the
    // focus ring round the button hides until the next key or pad button.
    void pointer_moved(Vec2 pixel, Vec2 drawable);
    bool close_hovered() const { return current_ && close_hovered_; }
    // Where fingers play: the close button is at least this many window pixels tall (0: its
    // reference size).
    void set_min_control_pixels(float pixels) {
        min_control_pixels_ = pixels > 0.0f ? pixels : 0.0f;
    }
    float min_control_pixels() const { return min_control_pixels_; }
    // The close button is the overlay's only control and holds the focus: its ring shows
    // while keys and pads are in use.
    bool focus_ring_visible() const { return current_ && ring_visible_; }

    // What the viewer does with full-screen ads from now on.
    AdViewer viewer() const { return viewer_; }
    void set_viewer(AdViewer viewer) { viewer_ = viewer; }

    // The game's input is blocked and its sound muted (until the frame after the ad closed).
    bool blocking() const { return blocking_; }

    // Advances the countdown on the real-time clock and lets the viewer act.
    void before_frame() override;

  private:
    struct Showing {
        FullScreenAd ad;
        double opened_at = 0.0;
        long opened_frame = 0;
        bool completed = false;
    };
    void close();
    void set_blocked(bool blocked);
    double now() const;

    Engine& engine_;
    AdViewer viewer_;
    std::vector<std::weak_ptr<BannerSlot>> banners_;
    std::optional<Showing> current_;
    bool blocking_ = false;
    bool unblock_pending_ = false;
    bool close_hovered_ = false;
    float min_control_pixels_ = 0.0f;
    bool ring_visible_ = true;
};

}  // namespace kb
