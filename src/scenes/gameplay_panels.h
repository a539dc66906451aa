#pragma once
// The gameplay scene's user interface: the pause button, and the completion, failure, pause
// and rate-us panels with their buttons bound to the level manager.
namespace kb {

class Engine;
class GameManager;

void build_gameplay_panels(Engine& engine, GameManager& manager);

}  // namespace kb
