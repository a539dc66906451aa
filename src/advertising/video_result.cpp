/*
 * Maps a video's outcome, passed as a plain integer, to log lines and at most one payment.
 */
#include "advertising/video_result.h"

#include "engine/ads/quorin_network.h"
#include "engine/core/log.h"
#include "game_state/cash.h"

namespace kb {

void settle_video_result(Store& store, int result, int reward) {
    // The cast checks no range, so a 7 passes through and ends in the default case.
    switch (static_cast<QuorinShowResult>(result)) {
        case QuorinShowResult::Failed:
            log_error("The ad failed to be shown.");
            break;
        case QuorinShowResult::Skipped:
            log_info("The ad was skipped before reaching the end.");
            break;
        case QuorinShowResult::Finished:
            log_info("add shown");
            log_info("The ad was successfully shown.");
            // Comes after the logging: if this throws, both lines are already logged.
            add_cash(store, reward);
            break;
        default:
            break;
    }
}

}  // namespace kb
