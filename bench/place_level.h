#pragma once
// A copy of the game's assets in which level 1 is set in another place (its pieces, bay and
// route unchanged): for the benchmarks that set a place's driving frame against the bare lot
// ("none") on the same layout (point KERBSIDE_ASSETS at the folder returned).
#include <filesystem>
#include <string>

#include "level1_copy.h"

namespace kb::bench {

// Null path when the assets cannot be read or the copy cannot be written.
inline std::filesystem::path placed_assets(const std::string& place) {
    return level1_copy("kerbside-level1-" + place, [&place](std::string& json) {
        const std::string key = "\"place\": \"car_park\"";
        const auto at = json.find(key);
        if (at == std::string::npos) {
            return false;
        }
        json.replace(at, key.size(), "\"place\": \"" + place + "\"");
        return true;
    });
}

}  // namespace kb::bench
