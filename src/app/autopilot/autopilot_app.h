#pragma once
// The command-line side of the autopilot and the level checks: --autopilot --level N|all
// drives levels and prints their results; --check-levels prints one line per level file.
#include <memory>
#include <vector>

namespace kb {

class Engine;

// Where the autopilot's exit code lands once its last level is driven: 0 when every level
// was finished without touching a barrier, 1 otherwise.
struct AutopilotOutcome {
    bool done = false;
    int exit_code = 1;
};

// Puts the autopilot into the engine, kept across scene loads; it opens the first level on
// the next frame and asks the engine to quit after the last.
std::shared_ptr<AutopilotOutcome> install_autopilot(Engine& engine, const std::vector<int>& levels);

// Lets the failure panel's "Show me" start the autopilot on the current level: it drives it
// once as a demonstration, then the level opens again for the player.
void install_demo_starter();

// Prints the check of every level file; returns the exit code (0 all sound, 1 otherwise).
int run_level_check();

}  // namespace kb
