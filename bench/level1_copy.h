#pragma once
// A copy of the game's assets under the temporary folder, with level 1's file changed by
// `edit` (which returns false when the file is not as it expects): the start of each
// benchmark level that sets a changed level 1 against the one shipped.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/paths.h"

namespace kb::bench {

// Null path when the assets cannot be read, the copy cannot be written or `edit` refuses.
template <typename Edit>
std::filesystem::path level1_copy(const std::string& folder, Edit edit) {
    namespace fs = std::filesystem;
    const fs::path target = fs::temp_directory_path() / folder;
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    fs::copy(kb::asset_dir(), target, fs::copy_options::recursive, ec);
    if (ec) {
        return {};
    }
    const fs::path level = target / "levels" / "level01.json";
    std::stringstream text;
    text << std::ifstream(level).rdbuf();
    std::string json = text.str();
    if (!edit(json)) {
        return {};
    }
    std::ofstream(level) << json;
    return target;
}

}  // namespace kb::bench
