#pragma once
// Where the game keeps its files: saved progress and analytics in the data folder, the log
// in the state folder, both following the XDG base directory rules.
#include <filesystem>

namespace kb {

// $XDG_DATA_HOME/kerbside, or ~/.local/share/kerbside.
std::filesystem::path default_data_dir();
// $XDG_STATE_HOME/kerbside, or ~/.local/state/kerbside.
std::filesystem::path default_state_dir();
// The folder holding the game's shipped assets (levels and the like).
std::filesystem::path asset_dir();

}  // namespace kb
