#pragma once
// A copy of the game's assets in which level 1 has `factor` times its pieces: the extra ones
// are cones in rows on the grass either side of the lot, where the driving benchmarks never
// go but the chase camera sees them. For the benchmarks that set a frame of a crowded level
// against one of level 1 as shipped (point KERBSIDE_ASSETS at the folder returned).
#include <cstdio>
#include <filesystem>
#include <string>

#include "level1_copy.h"

namespace kb::bench {

// Null path when the assets cannot be read or the copy cannot be written.
inline std::filesystem::path scaled_assets(int factor) {
    return level1_copy("kerbside-level1-x" + std::to_string(factor), [factor](std::string& json) {
        const std::string key = "\"pieces\": [";
        const auto at = json.find(key);
        if (at == std::string::npos) {
            return false;
        }
        // Level 1's pieces: one an object in its list.
        int pieces = 0;
        for (auto p = json.find("\"kind\"", at); p != std::string::npos;
             p = json.find("\"kind\"", p + 1)) {
            ++pieces;
        }
        const int extra = pieces * (factor - 1);
        std::string cones;
        constexpr int kRows = 41;  // along the lot, 1.2 m apart from z = -24
        // The left side's cones, then the right side's, each column by column (as an editor lays
        // out rows of pieces).
        const int left = (extra + 1) / 2;
        for (int i = 0; i < extra; ++i) {
            const int side = i < left ? -1 : 1;
            const int n = i < left ? i : i - left;
            const int column = n / kRows;
            const int row = n % kRows;
            char piece[160];
            std::snprintf(
                piece, sizeof piece,
                "\n  {\"kind\": \"cone\", \"position\": [%.2f, 0, %.2f], \"size\": [0.4, 0.7, "
                "0.4]},",
                side * (17.0 + 1.2 * column), -24.0 + 1.2 * row);
            cones += piece;
        }
        json.insert(at + key.size(), cones);
        return true;
    });
}

}  // namespace kb::bench
