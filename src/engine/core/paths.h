#pragma once
// Where the game keeps its files: saved progress and analytics in the data folder, the log
// in the state folder, settings in the config folder, all following the XDG base directory
// rules; and where its shipped assets are.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kb {

// $XDG_DATA_HOME/kerbside, or ~/.local/share/kerbside.
std::filesystem::path default_data_dir();
// $XDG_STATE_HOME/kerbside, or ~/.local/state/kerbside.
std::filesystem::path default_state_dir();
// $XDG_CONFIG_HOME/kerbside, or ~/.config/kerbside.
std::filesystem::path default_config_dir();

// The folders that may hold the game's shipped assets, in the order they are tried:
// share/kerbside beside the binary's install prefix (an installed or moved game), the folder
// named by $KERBSIDE_ASSETS, and the source tree the binary was built from (a Release build,
// which keeps no path of the machine it was built on: an assets folder up to three folders
// above the binary).
std::vector<std::filesystem::path> asset_dir_candidates();
// The first candidate that holds the levels; none when no candidate does.
std::optional<std::filesystem::path> find_asset_dir();
// The folder holding the game's shipped assets: the one found, else the build tree's (so
// that a missing level names a path).
std::filesystem::path asset_dir();
// Why no assets folder was found, naming every place looked at.
std::string missing_assets_message();

}  // namespace kb
