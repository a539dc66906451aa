#pragma once
// The gameplay scene's user interface: the pause button, and the completion, failure, pause
// and rate-us panels with their buttons bound to the level manager.
namespace kb {

class Engine;
class GameManager;

void build_gameplay_panels(Engine& engine, GameManager& manager);

class GameObject;

// The "Parked!" banner across the upper middle of the screen, hidden; the layouts' finish
// cameras show it while they are on. Beside it, hidden too, the instant replay's banner,
// which is returned for the cars' replays to show; and, during the autopilot's "Show me"
// drive, a banner that says so.
GameObject& build_parked_banner(Engine& engine);

}  // namespace kb
