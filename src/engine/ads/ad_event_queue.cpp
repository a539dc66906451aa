/*
 * Holds callbacks until the caller's clock reaches their due time, then runs them on the calling
 * thread, skipping those whose owner has gone and logging those that throw.
 */
#include "engine/ads/ad_event_queue.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace kb {

void AdEventQueue::post(double due, std::function<void()> delivery) {
    pending_.push_back({due, next_sequence_++, false, {}, std::move(delivery)});
}

void AdEventQueue::post(double due, std::weak_ptr<const void> owner,
                        std::function<void()> delivery) {
    // The flag is needed because an empty weak_ptr also counts as expired, so ownerless deliveries
    // would otherwise be dropped.
    pending_.push_back({due, next_sequence_++, true, std::move(owner), std::move(delivery)});
}

void AdEventQueue::run_due(double now) {
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (Pending& p : pending_) {
        (p.due <= now ? due : later).push_back(std::move(p));
    }
    pending_ = std::move(later);
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
    });
    for (Pending& p : due) {
        // Tested just before each call, so an owner released by an earlier delivery in this same
        // pass is noticed too.
        if (p.owned && p.owner.expired()) {
            continue;
        }
        // A handler that fails (a store that refuses a write, say) is logged; the game and
        // the other events go on.
        try {
            p.delivery();
        } catch (const std::exception& e) {
            log_error(std::string("An ad event handler failed: ") + e.what());
        } catch (...) {
            log_error("An ad event handler failed");
        }
    }
}

}  // namespace kb
