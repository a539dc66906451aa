#pragma once
// The gameplay scene's user interface: the pause button, and the completion, failure, pause
// and rate-us panels with their buttons bound to the level manager.
namespace kb {

class Engine;
class GameManager;

void build_gameplay_panels(Engine& engine, GameManager& manager);

// The "Parked!" banner across the upper middle of the screen, hidden; the layouts' finish
// cameras show it while they are on.
void build_parked_banner(Engine& engine);

}  // namespace kb
