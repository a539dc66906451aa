#pragma once
// Runs the game: sets up the log, the saved-progress store and the engine, registers the
// scenes, opens the boot scene and runs the frame loop.
#include <string>
#include <vector>

namespace kb {

int run_app(const std::vector<std::string>& args);

}  // namespace kb
