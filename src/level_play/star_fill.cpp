/*
 * Redraws the star label from the time elapsed since the panel was enabled, until the manager's
 * star count is reached. on_enable() restarts the clock and runs a first update at once, so the
 * label need not wait for the next frame.
 */
#include "level_play/star_fill.h"

#include <algorithm>

#include "engine/ads/ad_presenter.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "level_play/game_manager.h"
#include "level_play/park_stars.h"

namespace kb {

void StarFill::on_enable() {
    elapsed_ = 0.0f;
    filling_ = true;
    update();
}

void StarFill::update() {
    Text* own = game_object().get_component<Text>();
    const GameManager* m = manager.get();
    if (!filling_ || own == nullptr || m == nullptr) {
        return;
    }
    const int stars = m->finish_stars();
    // With no stars earned the label keeps its text.
    if (stars <= 0) {
        filling_ = false;
        return;
    }
    // A full-screen ad over the panel holds the stars, so the player sees them fill.
    const AdPresenter* ads = engine().system<AdPresenter>();
    if (ads == nullptr || !ads->fullscreen_up()) {
        elapsed_ += engine().time().unscaled_delta_time();
    }
    // The cast rounds down: 0.8 s at 0.35 s per star gives 2. The minimum stops a long frame
    // overshooting.
    const int shown = std::min(stars, static_cast<int>(elapsed_ / seconds_per_star));
    own->set_text(star_text(shown));
    if (shown >= stars) {
        filling_ = false;
    }
}

KB_REGISTER_COMPONENT(StarFill) {
    c.field("manager", &StarFill::manager).field("seconds_per_star", &StarFill::seconds_per_star);
}

}  // namespace kb
