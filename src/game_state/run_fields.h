#pragma once
// The class-wide fields that components in different game folders share during one run.
// Each field belongs to one component class, which names it as a static reference into this
// storage (MainMenu::CurrentLevel, GameManager::isNext); a component of another folder reads
// and writes the same value here, without including the owner's folder.

#include <functional>
#include <string>

namespace kb {
class Engine;
}

namespace kb::run_fields {

// MainMenu::CurrentLevel: the level chosen in the menu (1 to 50), or 0 before any is chosen.
inline int CurrentLevel = 0;

// GameManager::isNext: the player asked the level list for the next level; the menu opens on
// the level list instead of its main panel.
inline bool isNext = false;

// GameManager::failedLevel and GameManager::failedRuns: how many visits in a row of one level
// ended in a failure. A finish, or leaving to the menu, counts from 0 again; failing another
// level counts that one from 1. From three on, the failure panel offers "Show me".
inline int failedLevel = 0;
inline int failedRuns = 0;

// GameManager::demo: the autopilot is showing the player how the level is driven ("Show me").
// While it is set, the finish bay, the hazard sensor and the lock zones keep away from the
// level manager and the store: no cash, no stars, no failure counted, no ad, no key written.
inline bool demo = false;

// Starts the autopilot's drive of the current level for "Show me", then the level again. Set
// by the program (the autopilot lives above the game folders); empty where there is none.
inline std::function<void(Engine&)> startDemo;

// GameManager::OwnLevel: the id of the player's own layout the gameplay scene plays, or empty
// when it plays a shipped level. An own layout is played in a slot of its own: CurrentLevel
// stays as it was, and neither the level list's progress nor the cash changes through it.
inline std::string OwnLevel;

// The own layout is being driven by the editor's proving drive, not by the player: the
// finish writes no best and shows no ad.
inline bool ProvingDrive = false;

}  // namespace kb::run_fields
