#include "engine/ads/ad_presenter.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace kb {

namespace ad_layout {

namespace {
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
constexpr float kMargin = 24.0f;
}  // namespace

Vec2 banner_size(PelmarAdSize size, Vec2 canvas) {
    switch (size) {
        case PelmarAdSize::Banner:
            return Vec2(320.0f, 50.0f) * kUnitsPerDp;
        case PelmarAdSize::SmartBanner:
            // Full width; 50 dp high on a screen between 400 and 720 dp tall.
            return {canvas.x, 50.0f * kUnitsPerDp};
        case PelmarAdSize::MediumRectangle:
            return Vec2(300.0f, 250.0f) * kUnitsPerDp;
    }
    return Vec2(320.0f, 50.0f) * kUnitsPerDp;
}

Vec2 banner_origin(PelmarAdPosition position, Vec2 size, Vec2 canvas) {
    const float left = 0.0f;
    const float centre = 0.5f * (canvas.x - size.x);
    const float right = canvas.x - size.x;
    const float bottom = 0.0f;
    const float middle = 0.5f * (canvas.y - size.y);
    const float top = canvas.y - size.y;
    switch (position) {
        case PelmarAdPosition::Top:
            return {centre, top};
        case PelmarAdPosition::Bottom:
            return {centre, bottom};
        case PelmarAdPosition::TopLeft:
            return {left, top};
        case PelmarAdPosition::TopRight:
            return {right, top};
        case PelmarAdPosition::BottomLeft:
            return {left, bottom};
        case PelmarAdPosition::BottomRight:
            return {right, bottom};
        case PelmarAdPosition::Center:
            return {centre, middle};
    }
    return {centre, top};
}

Vec2 close_button_origin(Vec2 canvas) {
    return close_button_origin(canvas, kCloseButtonSize);
}

Vec2 close_button_size(float least) {
    return glm::max(kCloseButtonSize, Vec2(std::isfinite(least) ? least : 0.0f));
}

Vec2 close_button_origin(Vec2 canvas, Vec2 size) {
    return {canvas.x - size.x - kMargin, canvas.y - size.y - kMargin};
}

namespace {

// The canvas of a window of this many pixels: the reference size fitted inside it, widened
// or heightened to the window's shape (as the 2D canvas does).
Vec2 canvas_of(Vec2 drawable, float& units_per_pixel) {
    const Vec2 pixels(std::max(drawable.x, 1.0f), std::max(drawable.y, 1.0f));
    const float scale = std::min(pixels.x / kReferenceWidth, pixels.y / kReferenceHeight);
    units_per_pixel = 1.0f / scale;
    return pixels / scale;
}

}  // namespace

}  // namespace ad_layout

AdPresenter::AdPresenter(Engine& engine, bool headless)
    : engine_(engine), viewer_(headless ? AdViewer::Watch : AdViewer::Wait) {}

AdPresenter::~AdPresenter() = default;

double AdPresenter::now() const {
    return engine_.time().unscaled_time();
}

std::shared_ptr<BannerSlot> AdPresenter::add_banner(BannerSlot slot) {
    std::erase_if(banners_, [](const std::weak_ptr<BannerSlot>& b) { return b.expired(); });
    auto shared = std::make_shared<BannerSlot>(std::move(slot));
    banners_.push_back(shared);
    return shared;
}

std::vector<std::shared_ptr<const BannerSlot>> AdPresenter::banners() const {
    std::vector<std::shared_ptr<const BannerSlot>> out;
    for (const auto& b : banners_) {
        if (auto s = b.lock()) {
            out.push_back(std::move(s));
        }
    }
    return out;
}

bool AdPresenter::open(FullScreenAd ad) {
    if (current_) {
        return false;
    }
    current_ = Showing{std::move(ad), now(), engine_.time().frame_count(), false};
    close_hovered_ = false;
    ring_visible_ = true;
    unblock_pending_ = false;
    set_blocked(true);
    return true;
}

float AdPresenter::seconds_left() const {
    if (!current_) {
        return 0.0f;
    }
    const double left = current_->ad.seconds - (now() - current_->opened_at);
    return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

bool AdPresenter::press_close() {
    if (!current_) {
        return false;
    }
    close();
    return true;
}

namespace {

enum class AdSpot { Close, Card, Elsewhere };

// What lies under a point of the window (pixels, origin bottom-left) of this drawable size,
// with a close button at least `least_pixels` tall.
AdSpot spot_at(Vec2 pixel, Vec2 drawable, float least_pixels) {
    float units_per_pixel = 1.0f;
    const Vec2 canvas = ad_layout::canvas_of(drawable, units_per_pixel);
    const Vec2 p = pixel * units_per_pixel;
    const auto inside = [&p](Vec2 origin, Vec2 size) {
        return p.x >= origin.x && p.x <= origin.x + size.x && p.y >= origin.y &&
               p.y <= origin.y + size.y;
    };
    const Vec2 close = ad_layout::close_button_size(least_pixels * units_per_pixel);
    if (inside(ad_layout::close_button_origin(canvas, close), close)) {
        return AdSpot::Close;
    }
    if (inside(ad_layout::card_origin(canvas), ad_layout::kCardSize)) {
        return AdSpot::Card;
    }
    return AdSpot::Elsewhere;
}

}  // namespace

bool AdPresenter::click(Vec2 pixel, Vec2 drawable) {
    if (!current_) {
        return false;
    }
    const AdSpot spot = spot_at(pixel, drawable, min_control_pixels_);
    if (spot == AdSpot::Close) {
        close();
    } else if (spot == AdSpot::Card && current_->ad.on_clicked) {
        current_->ad.on_clicked();
    }
    return true;
}

void AdPresenter::pointer_moved(Vec2 pixel, Vec2 drawable) {
    close_hovered_ = spot_at(pixel, drawable, min_control_pixels_) == AdSpot::Close;
    ring_visible_ = false;
}

void AdPresenter::close() {
    Showing ended = std::move(*current_);
    current_.reset();
    // The game gets its input and sound back from the next frame's start, after the input of
    // this frame (the click that closed the ad) has been kept from it.
    unblock_pending_ = true;
    if (ended.ad.on_closed) {
        ended.ad.on_closed(ended.completed);
    }
}

void AdPresenter::before_frame() {
    if (!current_) {
        if (unblock_pending_) {
            unblock_pending_ = false;
            set_blocked(false);
        }
        return;
    }
    if (!current_->completed && seconds_left() <= 0.0f) {
        current_->completed = true;
        if (current_->ad.on_completed) {
            current_->ad.on_completed();
        }
    }
    // The viewer acts on an ad that has been on the screen for at least one whole frame.
    if (!current_ || engine_.time().frame_count() <= current_->opened_frame + 1) {
        return;
    }
    if (viewer_ == AdViewer::Skip || (viewer_ == AdViewer::Watch && current_->completed)) {
        close();
        return;
    }
    // The close button is the overlay's only control, so it holds the focus: Return, Escape
    // and the pad's A, B and Start press it, as a click on it does. Space is left out: it is
    // a driving key, and a player braking as the ad opens must not skip it by accident.
    if (const Input* input = engine_.system<Input>()) {
        if (!input->blocked_presses().empty()) {
            ring_visible_ = true;  // a key or pad button: the ring shows again
        }
        for (const std::string& k : input->blocked_presses()) {
            if (k == "return" || k == "escape" || k == "keypad enter" || k == "pad a" ||
                k == "pad b" || k == "pad start") {
                press_close();
                return;
            }
        }
    }
}

void AdPresenter::set_blocked(bool blocked) {
    if (blocked == blocking_) {
        return;
    }
    blocking_ = blocked;
    if (Input* input = engine_.system<Input>()) {
        input->set_blocked(blocked);
    }
    if (AudioSystem* audio = engine_.system<AudioSystem>()) {
        audio->set_muted(blocked);
    }
}

}  // namespace kb
