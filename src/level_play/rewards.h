#pragma once
// The cash reward of each level: what the completion panel shows and what goes into "cash".
#include <optional>

namespace kb {

struct LevelReward {
    int shown;   // the amount on the completion panel
    int credit;  // the amount added to the cash balance
};

// The reward of levels 1 to 50; none for any other number.
std::optional<LevelReward> level_reward(int level);

}  // namespace kb
