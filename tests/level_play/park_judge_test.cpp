// The parking judge on its own: footprints against a bay's inner lines, and the hold; and the
// stars a finish earns.
#include <gtest/gtest.h>

#include <vector>

#include "level_play/park_judge.h"
#include "level_play/park_stars.h"

namespace kb {
namespace {

constexpr float kStep = 0.02f;
const Vec2 kBay{3.2f, 5.6f};       // level 1's bay
const Vec2 kCarHalf{0.9f, 2.15f};  // the first car's body, 1.8 x 4.3 m

// One physics step of the car's state: where it stands and how fast it goes.
struct Moment {
    Vec2 centre;  // in the bay's frame
    float yaw;
    float kmh;
    bool held_elsewhere = false;
};

struct JudgeCase {
    const char* name;
    std::vector<Moment> moments;  // each repeated for `steps_each` steps
    int steps_each;
    bool parks;
};

TEST(ParkJudge, TableOfCases) {
    // The inner edge is 1.6 - 0.075 = 1.525 m out across, and the tolerance adds 0.05 m: the
    // car's side may reach 1.575 m, so its centre may stand 0.675 m off centre across.
    const std::vector<JudgeCase> cases = {
        {"wholly inside and stopped", {{{0, 0}, 0, 0}}, 30, true},
        {"inside but still rolling at 1 km/h", {{{0, 0}, 0, 1.0f}}, 200, false},
        {"inside, creeping just under 1 km/h", {{{0, 0}, 0, 0.95f}}, 30, true},
        {"one wheel over the left line", {{{-0.8f, 0}, 0, 0}}, 200, false},
        {"over the far line", {{{0, 0.7f}, 0, 0}}, 200, false},
        {"off centre but inside", {{{0.5f, 0}, 0, 0}}, 30, true},
        {"at the edge of the tolerance", {{{0.67f, 0}, 0, 0}}, 30, true},
        {"just past the tolerance", {{{0.69f, 0}, 0, 0}}, 200, false},
        {"skewed so a corner crosses a line", {{{0, 0}, 30.0f, 0}}, 200, false},
        {"reversed in (facing out) counts the same", {{{0, 0}, 180.0f, 0}}, 30, true},
        {"held 29 steps only", {{{0, 0}, 0, 0}}, 29, false},
        {"rolled in and out again before the hold", {{{0, 0}, 0, 0}, {{0, 3.5f}, 0, 0}}, 20, false},
        {"stopped, moved, stopped again: the hold starts over",
         {{{0, 0}, 0, 0}, {{0, 0}, 0, 3.0f}, {{0, 0}, 0, 0}},
         20,
         false},
        {"inside then held by a barrier contact", {{{0, 0.6f}, 0, 0, true}}, 200, false},
    };
    for (const JudgeCase& c : cases) {
        ParkJudge judge;
        int fired = 0;
        for (const Moment& m : c.moments) {
            const bool inside =
                wholly_inside(footprint_corners(m.centre, kCarHalf, m.yaw), kBay, judge.rule());
            for (int i = 0; i < c.steps_each; ++i) {
                fired += judge.step(inside, m.kmh, m.held_elsewhere, kStep) ? 1 : 0;
            }
        }
        EXPECT_EQ(fired, c.parks ? 1 : 0) << c.name;
        EXPECT_EQ(judge.parked(), c.parks) << c.name;
    }
}

TEST(ParkJudge, TheFillFollowsTheHoldAndEmptiesOnLeaving) {
    ParkJudge judge;
    for (int i = 0; i < 15; ++i) {
        judge.step(true, 0.0f, false, kStep);
    }
    EXPECT_TRUE(judge.inside());
    EXPECT_NEAR(judge.fill(), 0.5f, 0.01f);
    judge.step(true, 2.0f, false, kStep);
    EXPECT_TRUE(judge.inside()) << "moving inside the lines still shows the outline";
    EXPECT_EQ(judge.fill(), 0.0f);
    judge.step(false, 0.0f, false, kStep);
    EXPECT_FALSE(judge.inside());
    for (int i = 0; i < 30; ++i) {
        judge.step(true, 0.0f, false, kStep);
    }
    EXPECT_TRUE(judge.parked());
    EXPECT_EQ(judge.fill(), 1.0f);
    EXPECT_FALSE(judge.step(true, 0.0f, false, kStep)) << "the finish fires once";
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

TEST(ParkStars, EachBandAtItsLimits) {
    struct Case {
        const char* name;
        ParkResult result;
        float par_s;
        int stars;
    };
    // A finish within 25 cm across, 40 cm along and 5 degrees, inside the par time.
    const ParkResult spot_on{true, 0.0f, 0.0f, 0.0f, 20.0};
    const std::vector<Case> cases = {
        {"no finish", ParkResult{}, 30.0f, 0},
        {"spot on, in time", spot_on, 30.0f, 3},
        {"at the across limit", {true, 0.25f, 0.0f, 0.0f, 20.0}, 30.0f, 3},
        {"past the across limit", {true, -0.26f, 0.0f, 0.0f, 20.0}, 30.0f, 2},
        {"at the along limit", {true, 0.0f, -0.40f, 0.0f, 20.0}, 30.0f, 3},
        {"past the along limit", {true, 0.0f, 0.41f, 0.0f, 20.0}, 30.0f, 2},
        {"at the angle limit", {true, 0.0f, 0.0f, 5.0f, 20.0}, 30.0f, 3},
        {"past the angle limit", {true, 0.0f, 0.0f, 5.1f, 20.0}, 30.0f, 2},
        {"exactly on par", {true, 0.0f, 0.0f, 0.0f, 30.0}, 30.0f, 3},
        {"just over par", {true, 0.0f, 0.0f, 0.0f, 30.01}, 30.0f, 2},
        {"a level with no par time", spot_on, 0.0f, 2},
        {"off centre and slow: the finish alone", {true, 0.5f, 0.0f, 0.0f, 99.0}, 30.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(park_stars(c.result, c.par_s), c.stars) << c.name;
    }
}

}  // namespace
}  // namespace kb
