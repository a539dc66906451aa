#pragma once
// Builds the object of one level layout ("Level7") from its file: the barriers and scenery
// with their colliders, the finish bay with its judge and camera, the zones that store a key, the
// start placement of each car and the show/hide pairs, and round it the scenery of the level's
// place (`with_place` false leaves it out, for a scene with a place of its own). The object is
// left inactive, and its pieces are built the first time it is switched on.
#include <optional>
#include <vector>

#include "levels/level_file.h"

namespace kb {

class Engine;
class GameObject;

GameObject& build_layout(Engine& engine, int level, const std::optional<LevelLayout>& layout,
                         const std::vector<GameObject*>& cars, bool with_place = true);

}  // namespace kb
