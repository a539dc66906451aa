#include "engine/core/paths.h"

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

}  // namespace

std::filesystem::path default_data_dir() {
    return xdg_dir("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path default_state_dir() {
    return xdg_dir("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path asset_dir() {
    const char* value = std::getenv("KERBSIDE_ASSETS");
    if (value != nullptr && value[0] != '\0') {
        return value;
    }
    return KERBSIDE_ASSET_DIR;
}

}  // namespace kb
