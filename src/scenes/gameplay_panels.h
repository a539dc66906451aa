#pragma once
// The gameplay scene's user interface: the pause button, and the completion, failure, pause
// and rate-us panels with their buttons bound to the level manager.
#include <vector>

#include "engine/core/ref.h"

namespace kb {

class Engine;
class GameObject;
class GameManager;

void build_gameplay_panels(Engine& engine, GameManager& manager);

// The "Parked!" banner across the upper middle of the screen, hidden; the finish cameras of
// the layouts under `levels` show it while they are on.
void build_parked_banner(Engine& engine, const std::vector<Ref<GameObject>>& levels);

}  // namespace kb
