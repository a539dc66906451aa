// The run's frame-time histogram: percentiles of known spreads, frames beyond its range, and
// times that cannot be frames.
#include "engine/window/frame_times.h"

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(FrameTimes, PercentilesOfAKnownSpread) {
    FrameTimes times;
    EXPECT_EQ(times.percentile(0.95), 0.0) << "no frames";
    // 90 frames of about 16.7 ms, 8 of about 25 ms and 2 stalls of 900 ms (past the histogram's
    // range).
    for (int i = 0; i < 90; ++i) {
        times.add(16.65);
    }
    for (int i = 0; i < 8; ++i) {
        times.add(25.05);
    }
    times.add(900.0);
    times.add(900.0);
    times.add(-3.0);  // a clock that went back is no frame
    EXPECT_EQ(times.count(), 100);
    EXPECT_NEAR(times.percentile(0.5), 16.7, 1e-9);
    EXPECT_NEAR(times.percentile(0.9), 16.7, 1e-9);
    EXPECT_NEAR(times.percentile(0.95), 25.1, 1e-9);
    EXPECT_NEAR(times.percentile(0.99), 900.0, 1e-9) << "the stalls count at their full length";
    EXPECT_NEAR(times.worst_ms(), 900.0, 1e-9);
    EXPECT_EQ(times.summary(),
              "median 16.7 ms, 95th percentile 25.1 ms, worst 900.0 ms over 100 frames");
}

}  // namespace
}  // namespace kb
