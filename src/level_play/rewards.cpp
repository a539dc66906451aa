/*
 * Looks up a level's two amounts and returns them without touching any balance. Levels 1 to 14 and
 * 48 to 50 come from the switch, 15 to 47 from a repeating cycle of three. Any other number gives
 * an empty optional, so a caller must test the result before reading it.
 */
#include "level_play/rewards.h"

namespace kb {

std::optional<LevelReward> level_reward(int level) {
    // The early levels and the last three have their own amounts; several pay more into
    // "cash" than the panel shows.
    switch (level) {
        case 1:
            return LevelReward{500, 500};
        case 2:
            return LevelReward{800, 800};
        case 3:
            return LevelReward{1000, 1000};
        case 4:
            return LevelReward{1200, 1200};
        case 5:
            // The order is shown, then credit: level 5 shows 1400 and adds 2000.
            return LevelReward{1400, 2000};
        case 6:
            return LevelReward{500, 3000};
        case 7:
            return LevelReward{800, 5000};
        case 8:
            return LevelReward{1000, 3000};
        case 9:
            return LevelReward{500, 1500};
        case 10:
            return LevelReward{800, 2000};
        case 11:
            return LevelReward{1000, 1000};
        case 12:
            return LevelReward{500, 500};
        case 13:
            return LevelReward{800, 800};
        case 14:
            return LevelReward{800, 800};
        case 48:
            return LevelReward{500, 2000};
        case 49:
            return LevelReward{800, 3000};
        case 50:
            return LevelReward{1000, 5000};
        default:
            break;
    }
    // Level 15 has remainder 0 and pays 500, 16 pays 800, 17 pays 1000, then 18 starts again at
    // 500.
    if (level >= 15 && level <= 47) {
        constexpr int kByRemainder[3] = {500, 800, 1000};
        const int amount = kByRemainder[level % 3];
        return LevelReward{amount, amount};
    }
    return std::nullopt;
}

}  // namespace kb
