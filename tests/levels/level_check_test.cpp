// The checks of a layout that a player would notice, and the shipped levels against them:
// every one sound, every one distinct, every bay wide and long enough for the largest car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "levels/level_check.h"
#include "levels/level_footprint.h"

namespace kb {
namespace {

// A sound layout: start facing +z down an open lot, a bay ahead closed by a wall.
LevelLayout sound_layout() {
    // The lot is centred on the origin and sizes are full widths, so it covers x from -15 to 15
    // and z from -25 to 25. The cases below push things past those edges.
    LevelLayout l;
    l.level = 1;
    l.start_position = {0, 0, -15};
    l.lot = {{0, 0, 0}, {30, 1, 50}, 0};
    l.finish.zone = {{0, 0, 10}, {3, 2, 5.6f}, 0};
    // The bay ends at z = 10 + 2.8 = 12.8 and the wall's near face is at 13.1 - 0.15 = 12.95, so
    // the wall closes the far side without standing inside the lines.
    l.pieces.push_back({PieceKind::Wall, "", {0, 0, 13.1f}, {3.6f, 1, 0.3f}, 0, true});
    l.route = {{{0, 0, 10.5f}, false, 5}};
    return l;
}

// A match on part of a fault is enough, and other faults may stand beside it: one spoiled detail
// can upset several checks.
bool says(const std::vector<std::string>& faults, const std::string& what) {
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(what) != std::string::npos; });
}

TEST(LevelCheck, FindsWhatAPlayerWouldNotice) {
    // The unspoiled layout must pass first, or a fault seen in a case could not be put down to
    // that case's change.
    EXPECT_TRUE(check_layout(sound_layout()).empty());
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table may capture nothing.
        void (*spoil)(LevelLayout&);
        // An empty text means the changed layout must still be sound.
        const char* fault;
    };
    const Case cases[] = {
        {"no wall behind the bay", [](LevelLayout& l) { l.pieces.clear(); },
         "finish: the bay's far side must be closed"},
        {"a cone just ahead of the start",
         [](LevelLayout& l) {
             l.pieces.push_back({PieceKind::Cone, "", {0, 0, -10}, {0.4f, 0.7f, 0.4f}, 0, true});
         },
         "start.rotation: the car faces a barrier"},
        {"a tree ahead is no barrier",
         [](LevelLayout& l) {
             l.pieces.push_back({PieceKind::Tree, "", {0, 0, -10}, {2, 4, 2}, 0, false});
         },
         ""},
        {"start off the lot",
         [](LevelLayout& l) {
             // The car's centre is still on the lot, 1 m from the edge at z = -25, so this case
             // passes only if the check measures the car's length too.
             l.start_position = {0, 0, -24};
         },
         "start.position: the car must start on the lot"},
        {"bay off the lot",
         [](LevelLayout& l) {
             // The centre is on the lot here as well, but half the bay's width of 3 carries it to
             // x = 15.5, past the edge at 15.
             l.finish.zone.position = {14, 0, 10};
         },
         "finish.position: the bay must lie on the lot"},
        {"route off the lot",
         [](LevelLayout& l) {
             // Put in front, so the route still ends in the bay and the fault falls on index 0.
             l.route.insert(l.route.begin(), {{20, 0, 0}, false, 5});
         },
         "route[0].position: off the lot"},
        {"route ending short of the bay",
         [](LevelLayout& l) {
             l.route.back().position = {0, 0, 0};
         },
         "route[0].position: the route must end in the bay"},
        {"a barrel inside the bay's lines",
         [](LevelLayout& l) {
             l.pieces.push_back({PieceKind::Barrel, "", {0, 0, 12.3f}, {0.5f, 1, 0.5f}, 0, true});
         },
         "finish: a barrier stands inside the bay's lines"},
        {"the most pieces a level may have",
         [](LevelLayout& l) {
             // resize keeps the wall already in the list, so the bay stays closed while copies of
             // one cone fill the count up to the limit.
             l.pieces.resize(kMaxLevelPieces,
                             {PieceKind::Cone, "", {-10, 0, -5}, {0.4f, 1, 0.4f}, 0, false});
         },
         ""},
        {"one piece more than a level may have",
         [](LevelLayout& l) {
             l.pieces.resize(kMaxLevelPieces + 1,
                             {PieceKind::Cone, "", {-10, 0, -5}, {0.4f, 1, 0.4f}, 0, false});
         },
         "pieces: 10001 pieces, more than the 10000 a level may have"},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so changes never add up.
        LevelLayout l = sound_layout();
        c.spoil(l);
        const std::vector<std::string> faults = check_layout(l);
        if (c.fault[0] == '\0') {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults[0]);
        } else {
            EXPECT_TRUE(says(faults, c.fault)) << c.what;
        }
    }
}

TEST(LevelCheck, EveryShippedLevelIsSound) {
    std::vector<std::string> lines;
    EXPECT_TRUE(check_all_levels(lines));
    // Stops here on a wrong count, since the loop below would pass on an empty list.
    ASSERT_EQ(lines.size(), 50u);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(": ok"), std::string::npos) << line;
    }
}

// The layout as seen from its start: every piece and the bay in the start's own frame, so two
// layouts that differ only by a shift or a turn of the whole lot look the same.
std::vector<std::string> seen_from_start(const LevelLayout& l) {
    // Only the centre and the yaw are used below; the half size of 1 is a filler.
    const Footprint start{Vec2(l.start_position.x, l.start_position.z), Vec2(1),
                          l.start_rotation.y};
    auto local = [&](const Vec3& p, float yaw) {
        const float a = glm::radians(start.yaw);
        const Vec2 d = Vec2(p.x, p.z) - start.center;
        char text[96];
        // Turns the offset back by the start's yaw: with a start yaw of 90, a piece 5 m off along
        // world x comes out at x 0, z 5, straight ahead. Rounding to a tenth hides float noise
        // from the turn. Yaw is taken modulo 180 because a box turned half round covers the same
        // ground, and 720 is added first to keep fmod's result from going negative.
        std::snprintf(text, sizeof text, "%.1f %.1f %.0f", d.x * std::cos(a) - d.y * std::sin(a),
                      d.x * std::sin(a) + d.y * std::cos(a),
                      std::fmod(yaw - start.yaw + 720.0f, 180.0f));
        return std::string(text);
    };
    std::vector<std::string> out{"bay " + local(l.finish.zone.position, l.finish.zone.yaw)};
    for (const LevelPiece& p : l.pieces) {
        out.push_back(std::string(piece_kind_name(p.kind)) + " " + local(p.position, p.yaw));
    }
    // Sorted so the order of pieces in the file makes no difference. Sizes and routes are left
    // out, so layouts differing only in those count as the same.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LevelCheck, NoTwoShippedLevelsAreTheSameLayoutMoved) {
    std::vector<std::vector<std::string>> seen;
    for (int level = 1; level <= 50; ++level) {
        seen.push_back(seen_from_start(load_level_file(level_file_path(level), level)));
        // Compares with the earlier levels only, so each pair is checked once; level n is kept at
        // index n - 1.
        for (int other = 1; other < level; ++other) {
            EXPECT_NE(seen.back(), seen[other - 1]) << "levels " << other << " and " << level;
        }
    }
}

TEST(LevelCheck, EveryShippedBayHoldsTheLargestCarInsideItsLines) {
    for (int level = 1; level <= 50; ++level) {
        const LevelLayout l = load_level_file(level_file_path(level), level);
        const LevelZone inner = bay_inner_zone(l.finish);
        EXPECT_GT(inner.size.x, kLargestCarWidth + 0.1f) << "level " << level;
        EXPECT_GT(inner.size.z, kLargestCarLength + 0.1f) << "level " << level;
        // The inner zone's position is an offset from the bay, not a place on the lot, hence zero.
        EXPECT_EQ(inner.position, Vec3(0.0f)) << "the inner zone is centred on the bay";
    }
}

TEST(LevelCheck, FootprintGaps) {
    const Footprint a{{0, 0}, {1, 2}, 0};
    // Footprints hold half sizes: the centres are 3 apart, less 1 and 0.5, which leaves 1.5.
    EXPECT_FLOAT_EQ(footprint_gap(a, {{3, 0}, {0.5f, 0.5f}, 0}), 1.5f);
    // These overlap by 0.3, and the gap is then 0, not a negative number.
    EXPECT_FLOAT_EQ(footprint_gap(a, {{1.2f, 0}, {0.5f, 0.5f}, 0}), 0.0f);
    // Turned 45 degrees, a unit square's corner reaches 0.707 from its centre.
    EXPECT_NEAR(footprint_gap(a, {{2.0f, 0}, {0.5f, 0.5f}, 45}), 1.0f - std::sqrt(0.5f), 1e-4f);
    // The first box spans x from -1 to 1 and the second from -0.5 to 1.5, so the first sticks out
    // by 0.5. The order of arguments matters: the second reaches 1 past the first in z.
    EXPECT_FLOAT_EQ(overhang({{0, 0}, {1, 1}, 0}, {{0.5f, 0}, {1, 2}, 0}), 0.5f);
}

}  // namespace
}  // namespace kb
