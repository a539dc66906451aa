#pragma once
// A copy of the game's assets in which level 1 is set in another place (its pieces, bay and
// route unchanged): for the benchmarks that set a place's driving frame against the bare lot
// ("none") on the same layout (point KERBSIDE_ASSETS at the folder returned).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/paths.h"

namespace kb::bench {

// Null path when the assets cannot be read or the copy cannot be written.
inline std::filesystem::path placed_assets(const std::string& place) {
    namespace fs = std::filesystem;
    const fs::path target = fs::temp_directory_path() / ("kerbside-level1-" + place);
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    fs::copy(kb::asset_dir(), target, fs::copy_options::recursive, ec);
    if (ec) {
        return {};
    }
    const fs::path level = target / "levels" / "level01.json";
    std::ifstream in(level);
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    const std::string key = "\"place\": \"car_park\"";
    const auto at = json.find(key);
    if (at == std::string::npos) {
        return {};
    }
    json.replace(at, key.size(), "\"place\": \"" + place + "\"");
    std::ofstream(level) << json;
    return target;
}

}  // namespace kb::bench
