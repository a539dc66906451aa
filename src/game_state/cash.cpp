/*
 * Adds in 64 bits, where two 32-bit values cannot overflow, and clamps the sum before it is
 * stored.
 */
#include "game_state/cash.h"

#include <cstdint>
#include <limits>

#include "engine/store/store.h"

namespace kb {

int saturating_add(int a, int b) {
    const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
    // For example, 2147483647 + 200 stays 2147483647.
    if (sum > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (sum < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(sum);
}

int add_cash(Store& store, int amount) {
    const int balance = saturating_add(store.read("cash"), amount);
    store.write("cash", balance);
    return balance;
}

}  // namespace kb
