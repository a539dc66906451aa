#include "engine/window/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kb {

void FrameTimes::add(double ms) {
    if (!std::isfinite(ms) || ms < 0.0) {
        return;  // a clock that went backwards says nothing about the frame
    }
    const double step = std::floor(ms / kStepMs);
    const int bin = step >= kSteps ? kSteps : static_cast<int>(step);
    ++bins_[static_cast<std::size_t>(bin)];
    ++count_;
    worst_ms_ = std::max(worst_ms_, ms);
}

double FrameTimes::percentile(double share) const {
    if (count_ == 0) {
        return 0.0;
    }
    // The smallest time with at least `share` of the frames at or below it.
    const double wanted = std::clamp(share, 0.0, 1.0) * static_cast<double>(count_);
    long seen = 0;
    for (int bin = 0; bin <= kSteps; ++bin) {
        seen += bins_[static_cast<std::size_t>(bin)];
        if (static_cast<double>(seen) >= wanted && seen > 0) {
            return bin == kSteps ? worst_ms_ : (bin + 1) * kStepMs;
        }
    }
    return worst_ms_;
}

std::string FrameTimes::summary() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "median %.1f ms, 95th percentile %.1f ms, worst %.1f ms over %ld frames",
                  percentile(0.5), percentile(0.95), worst_ms_, count_);
    return text;
}

}  // namespace kb
