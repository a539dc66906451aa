/*
 * Decides each frame what the save strip should say, then builds, rewords or removes it to match.
 * before_frame() runs the timers and the retries; after_update() asks wanted_text() for the
 * wording and brings the scene in line with it. A pending save problem outranks a timed message,
 * whose clock runs on behind it.
 */
#include "engine/ui/save_notice.h"

#include <utility>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"

namespace kb {

namespace {

// Drawn above every other canvas of the game.
constexpr int kNoticeSortOrder = 1000;
const Vec4 kNoticeColor{0.55f, 0.12f, 0.1f, 0.92f};

}  // namespace

void SaveNotice::show_message(std::string text, float seconds) {
    message_ = std::move(text);
    message_left_ = seconds;
}

std::string SaveNotice::wanted_text() const {
    if (engine_.has_store() && engine_.store().has_pending()) {
        return "Progress could not be saved: " + engine_.store().problem() +
               ". The game keeps trying and saves it as soon as it can.";
    }
    return message_left_ > 0.0f ? message_ : std::string();
}

void SaveNotice::before_frame() {
    const float dt = engine_.time().unscaled_delta_time();
    if (message_left_ > 0.0f) {
        message_left_ -= dt;
    }
    // With nothing pending the clock stays at zero, so the first retry comes kRetrySeconds after
    // before_frame() first finds changes waiting.
    if (!engine_.has_store() || !engine_.store().has_pending()) {
        since_retry_ = 0.0f;
        return;
    }
    since_retry_ += dt;
    if (since_retry_ >= kRetrySeconds) {
        // Reset before the attempt, so a failed one waits the full interval again.
        since_retry_ = 0.0f;
        if (engine_.store().retry_pending()) {
            show_message("Progress saved.", 3.0f);
        }
    }
}

void SaveNotice::after_update() {
    std::string wanted = wanted_text();
    if (wanted.empty()) {
        if (Text* label = label_.get()) {
            // label -> strip -> canvas
            engine_.destroy(*label->game_object().parent()->parent());
        }
        label_.reset();
        shown_.clear();
        return;
    }
    // The strip belongs to the open scene, so it is built again after every scene load.
    if (!label_) {
        GameObject& canvas = make_canvas(engine_, "SaveNoticeCanvas", kNoticeSortOrder);
        GameObject& strip = make_panel(
            canvas, "SaveNotice", at({0.5f, 1.0f}, {0.0f, -40.0f}, {1240.0f, 64.0f}), kNoticeColor);
        label_ = ref_to(make_label(strip, "SaveNoticeText", fill_parent(12.0f), wanted, 24));
    }
    // A strip rebuilt after a scene load already carries the wanted text, and shown_ may still
    // match it.
    if (wanted != shown_) {
        label_->set_text(wanted);
        shown_ = std::move(wanted);
    }
}

}  // namespace kb
