// The reward table and the cash balance's arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "engine/store/store.h"
#include "game_state/cash.h"
#include "level_play/rewards.h"

namespace kb {
namespace {

// Checks the level rewards entry by entry and the cash sum at both ends of int. A reward holds two
// amounts, the one shown and the one credited, which can differ: level 5 shows 1400 but credits
// 2000.
TEST(Rewards, EveryLevelPaysWhatTheTableSays) {
    // {level, shown, credit} for every level of the game.
    const int kFixed[][3] = {{1, 500, 500},   {2, 800, 800},   {3, 1000, 1000},  {4, 1200, 1200},
                             {5, 1400, 2000}, {6, 500, 3000},  {7, 800, 5000},   {8, 1000, 3000},
                             {9, 500, 1500},  {10, 800, 2000}, {11, 1000, 1000}, {12, 500, 500},
                             {13, 800, 800},  {14, 800, 800},  {48, 500, 2000},  {49, 800, 3000},
                             {50, 1000, 5000}};
    for (const auto& row : kFixed) {
        auto r = level_reward(row[0]);
        ASSERT_TRUE(r) << row[0];
        EXPECT_EQ(r->shown, row[1]) << row[0];
        EXPECT_EQ(r->credit, row[2]) << row[0];
    }
    // Between the fixed rows the amounts repeat in threes: 15 pays 500, 16 pays 800, 17 pays 1000,
    // then 18 pays 500 again.
    for (int level = 15; level <= 47; ++level) {
        const int expected = level % 3 == 0 ? 500 : level % 3 == 1 ? 800 : 1000;
        auto r = level_reward(level);
        ASSERT_TRUE(r) << level;
        EXPECT_EQ(r->shown, expected) << level;
        EXPECT_EQ(r->credit, expected) << level;
    }
    for (int outside : {0, -1, 51, INT_MAX}) {
        EXPECT_FALSE(level_reward(outside)) << outside;
    }
}

TEST(Cash, AddingStopsAtTheLimitsOfA32BitBalance) {
    auto store = Store::open_in_memory();
    EXPECT_EQ(add_cash(*store, 500), 500);
    // Only 100 below the limit, so adding 5000 must stop at INT_MAX; a plain int sum would
    // overflow, which is undefined in C++.
    store->write("cash", INT_MAX - 100);
    EXPECT_EQ(add_cash(*store, 5000), INT_MAX);
    EXPECT_EQ(store->read("cash"), INT_MAX);
    store->write("cash", INT_MIN + 5);
    EXPECT_EQ(add_cash(*store, -50000), INT_MIN);
    EXPECT_EQ(saturating_add(-3, 10), 7);
}

}  // namespace
}  // namespace kb
