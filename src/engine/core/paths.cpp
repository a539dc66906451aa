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

// PREFIX/share/kerbside for a binary in PREFIX/bin; read once, the binary does not move.
const std::optional<std::filesystem::path>& installed_asset_dir() {
    static const std::optional<std::filesystem::path> dir = [] {
        std::optional<std::filesystem::path> found;
        if (char* base = SDL_GetBasePath()) {
            // The base path ends in a separator: its parent path is the binary's folder.
            const std::filesystem::path bin = std::filesystem::path(base).parent_path();
            SDL_free(base);
            found = bin.parent_path() / "share" / "kerbside";
        }
        return found;
    }();
    return dir;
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
    // A build with no path of its own (Release): the source tree above its build folder.
    if (installed_asset_dir()) {
        candidates.push_back(installed_asset_dir()->parent_path().parent_path() / "assets");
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
