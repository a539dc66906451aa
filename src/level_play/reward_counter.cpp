#include "level_play/reward_counter.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/ads/ad_presenter.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace kb {

namespace {

// The figure the label shows, or none when it is not a whole number.
bool read_figure(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

void RewardCounter::on_enable() {
    elapsed_ = 0.0f;
    counting_ = true;
    if (figure) {
        figure_color_ = figure->color;
    }
    update();
}

void RewardCounter::show_figure(bool on) {
    if (figure) {
        figure->color = on ? figure_color_ : Vec4(Vec3(figure_color_), 0.0f);
    }
}

void RewardCounter::update() {
    Text* own = game_object().get_component<Text>();
    long long target = 0;
    if (!counting_ || own == nullptr || !figure || !read_figure(figure->text(), target)) {
        return;
    }
    // A full-screen ad over the panel holds the count, so the player sees it run.
    const AdPresenter* ads = engine().system<AdPresenter>();
    if (ads == nullptr || !ads->fullscreen_up()) {
        elapsed_ += engine().time().unscaled_delta_time();
    }
    if (elapsed_ >= seconds || seconds <= 0.0f) {
        counting_ = false;
        own->set_text({});
        show_figure(true);
        return;
    }
    const double shown = static_cast<double>(target) * static_cast<double>(elapsed_ / seconds);
    own->set_text(std::to_string(std::llround(shown)));
    show_figure(false);
}

KB_REGISTER_COMPONENT(RewardCounter) {
    c.field("figure", &RewardCounter::figure).field("seconds", &RewardCounter::seconds);
}

}  // namespace kb
