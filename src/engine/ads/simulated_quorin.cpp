/*
 * Readiness is worked out on demand from timestamps instead of being tracked by a loader:
 * `is_ready` compares the engine's unscaled time with a stamp plus the load delay of the
 * placement's kind. Both `show` overloads go through `present`, which hands the presenter an ad
 * whose closing handler stamps the placement anew. Outcomes are posted to the queue, which
 * `before_frame` drains.
 */
#include "engine/ads/simulated_quorin.h"

#include <stdexcept>

#include "engine/ads/ad_presenter.h"
#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

SimulatedQuorin::SimulatedQuorin(Engine& engine, AdPresenter& presenter, QuorinSettings settings)
    : engine_(engine), presenter_(presenter), settings_(std::move(settings)) {}

double SimulatedQuorin::now() const {
    return engine_.time().unscaled_time();
}

bool SimulatedQuorin::online() const {
    const AppServices* app = engine_.system<AppServices>();
    return app != nullptr && app->reachability() != Reachability::NotReachable;
}

void SimulatedQuorin::initialize(const std::string& game_id, bool test_mode) {
    // Both checks throw before a member is written, so a refused first start leaves the network
    // unstarted and `initialize` can be called again.
    if (!online()) {
        throw std::runtime_error("Quorin: No network connection");
    }
    if (settings_.refuse_start) {
        throw std::runtime_error(settings_.start_failure_message);
    }
    game_id_ = game_id;
    test_mode_ = test_mode;
    // A repeated call replaces the game id and test mode but keeps the first start time, so load
    // delays do not begin again.
    if (!started_) {
        started_ = true;
        started_at_ = now();
        log_info("Quorin: started with game " + game_id + (test_mode ? " in test mode" : ""));
    }
}

bool SimulatedQuorin::is_ready(const std::string& placement) const {
    if (!started_ || presenter_.fullscreen_up() || !online()) {
        return false;
    }
    const AdKindSettings& kind = settings_.of(placement);
    if (!kind.fill) {
        return false;
    }
    auto it = ready_at_.find(placement);
    // Without a stamp of its own, a placement counts from the start: started at 10 with a delay of
    // 5, it is ready from 15. Closed at 40, it is ready again from 45.
    const double since = it != ready_at_.end() ? it->second : started_at_;
    return now() >= since + kind.load_seconds;
}

bool SimulatedQuorin::present(const std::string& placement,
                              std::function<void(QuorinShowResult)> ended) {
    if (!is_ready(placement)) {
        log_info("Quorin: placement " + placement + " is not ready");
        return false;
    }
    if (presenter_.viewer() == AdViewer::Fail) {
        log_info("Quorin: placement " + placement +
                 " could not be shown: " + settings_.of(placement).failure_message);
        ready_at_[placement] = now();  // it loads another
        return false;
    }
    FullScreenAd ad;
    ad.network = "Quorin";
    ad.title = placement;
    ad.ad_unit_id = game_id_;
    ad.seconds = settings_.of(placement).show_seconds;
    // A placement shown for its outcome is the game's rewarded video.
    ad.rewarded = static_cast<bool>(ended);
    // The handler captures `this`, so this system must still exist when the ad closes.
    ad.on_closed = [this, placement, ended = std::move(ended)](bool completed) {
        ready_at_[placement] = now();  // the next one loads from now
        if (ended) {
            const QuorinShowResult result =
                completed ? QuorinShowResult::Finished : QuorinShowResult::Skipped;
            // Posting keeps the game's callback from running inside the presenter's closing code.
            queue_.post(now(), [ended, result] { ended(result); });
        }
    };
    return presenter_.open(std::move(ad));
}

void SimulatedQuorin::show() {
    present(settings_.default_placement, nullptr);
}

void SimulatedQuorin::show(const std::string& placement, QuorinShowOptions options) {
    auto callback = std::move(options.resultCallback);
    // `callback` is passed as a copy because the failure branch still needs it.
    if (!present(placement, callback)) {
        if (callback) {
            queue_.post(now(), [callback] { callback(QuorinShowResult::Failed); });
        }
    }
}

void SimulatedQuorin::before_frame() {
    queue_.run_due(now());
}

}  // namespace kb
