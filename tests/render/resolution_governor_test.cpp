// The governor of the 3D view's resolution: down while frames fill their slot, back up when
// there is room, never past its bounds, and steady while the load is steady.
#include <gtest/gtest.h>

#include "engine/render/resolution_governor.h"

namespace kb {
namespace {

TEST(ResolutionGovernor, DrawsFewerPixelsWhileFramesAreLateAndMoreWhenThereIsRoom) {
    ResolutionGovernor governor(0.5f, 0.75f);
    EXPECT_FLOAT_EQ(governor.scale(), 0.75f);
    // A slide show: it steps down to its lowest and stays there.
    float scale = 0.75f;
    for (int i = 0; i < 600; ++i) {
        const float next = governor.frame_done(1.6f);
        EXPECT_LE(next, scale) << "only down while late";
        scale = next;
    }
    EXPECT_FLOAT_EQ(scale, 0.5f);
    // Frames well inside their slot: back up, to no more than where it started.
    for (int i = 0; i < 1200; ++i) {
        scale = governor.frame_done(0.3f);
    }
    EXPECT_FLOAT_EQ(scale, 0.75f);
    // A comfortable steady load moves nothing.
    for (int i = 0; i < 600; ++i) {
        EXPECT_FLOAT_EQ(governor.frame_done(0.8f), 0.75f);
    }
}

TEST(ResolutionGovernor, OneSlowFrameIsNotEnoughToChangeAnything) {
    ResolutionGovernor governor(0.5f, 0.75f);
    for (int i = 0; i < 100; ++i) {
        governor.frame_done(0.5f);
    }
    EXPECT_FLOAT_EQ(governor.frame_done(3.0f), 0.75f);
    for (int i = 0; i < 100; ++i) {
        EXPECT_FLOAT_EQ(governor.frame_done(0.7f), 0.75f);
    }
}

}  // namespace
}  // namespace kb
