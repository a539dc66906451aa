#include "engine/core/paths.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>

namespace kb {

namespace {

std::filesystem::path xdg_dir(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative paths in these variables.
    if (value != nullptr && value[0] == '/') {
        return std::filesystem::path(value) / "kerbside";
    }
    const char* home = std::getenv("HOME");
    std::filesystem::path base = (home != nullptr && home[0] != '\0')
                                     ? std::filesystem::path(home)
                                     : std::filesystem::temp_directory_path();
    return base / fallback / "kerbside";
}

// The folder the running binary is in; read once, the binary does not move.
const std::optional<std::filesystem::path>& binary_dir() {
    static const std::optional<std::filesystem::path> dir = [] {
        std::optional<std::filesystem::path> found;
        if (char* base = SDL_GetBasePath()) {
            // The base path ends in a separator: its parent path is the binary's folder.
            found = std::filesystem::path(base).parent_path();
            SDL_free(base);
        }
        return found;
    }();
    return dir;
}

// PREFIX/share/kerbside for a binary in PREFIX/bin (or PREFIX/games).
std::optional<std::filesystem::path> installed_asset_dir() {
    if (!binary_dir()) {
        return std::nullopt;
    }
    return binary_dir()->parent_path() / "share" / "kerbside";
}

bool holds_levels(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "levels", ec);
}

}  // namespace

std::filesystem::path default_data_dir() {
    return xdg_dir("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path default_state_dir() {
    return xdg_dir("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path default_config_dir() {
    return xdg_dir("XDG_CONFIG_HOME", ".config");
}

std::vector<std::filesystem::path> asset_dir_candidates() {
    std::vector<std::filesystem::path> candidates;
    if (installed_asset_dir()) {
        candidates.push_back(*installed_asset_dir());
    }
    const char* value = std::getenv("KERBSIDE_ASSETS");
    if (value != nullptr && value[0] != '\0') {
        candidates.emplace_back(value);
    }
#ifdef KERBSIDE_ASSET_DIR
    candidates.emplace_back(KERBSIDE_ASSET_DIR);
#else
    // A build that keeps no path of the machine it was built on (Release): the source tree's
    // assets above the binary, which sits in a build folder (build-release/kerbside) or one
    // of its subfolders (build-release/tests/kerbside_tests).
    if (binary_dir()) {
        std::filesystem::path above = *binary_dir();
        for (int level = 0; level < 3 && above.has_relative_path(); ++level) {
            above = above.parent_path();
            candidates.push_back(above / "assets");
        }
    }
#endif
    return candidates;
}

std::optional<std::filesystem::path> find_asset_dir() {
    for (const std::filesystem::path& dir : asset_dir_candidates()) {
        if (holds_levels(dir)) {
            return dir;
        }
    }
    return std::nullopt;
}

std::filesystem::path asset_dir() {
    if (std::optional<std::filesystem::path> found = find_asset_dir()) {
        return *found;
    }
    const std::vector<std::filesystem::path> candidates = asset_dir_candidates();
    return candidates.empty() ? std::filesystem::path("assets") : candidates.back();
}

std::string missing_assets_message() {
    std::string text = "the game's assets (a folder holding levels/) were not found; looked in";
    const std::vector<std::filesystem::path> candidates = asset_dir_candidates();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        text += (i == 0 ? " " : ", ") + candidates[i].string();
    }
    if (std::getenv("KERBSIDE_ASSETS") == nullptr) {
        text += " (set KERBSIDE_ASSETS to the folder to use another)";
    }
    return text;
}

}  // namespace kb
