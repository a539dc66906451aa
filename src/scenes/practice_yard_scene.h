#pragma once
// The practice yard, opened by its name "PracticeYard": a car park holding the layouts of
// levels 1 to 15 and a level chooser of its own. Before a level is picked the yard is seen by a
// touch orbit camera; picking one stores it in "CLevel", shows its layout and puts the
// player's car at its start with the chase camera behind it. Reloading the yard comes back to
// the stored level. The yard keeps to itself: it never reads or changes the level of the
// gameplay scene, and it pays no rewards.
namespace kb {

class Engine;

void register_practice_yard_scene(Engine& engine);

}  // namespace kb
