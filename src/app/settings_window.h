#pragma once
// The window opens at the size and in the full-screen state the player left it in, and both
// are remembered in the settings file when the game closes a real (not offscreen) window.
namespace kb {

class GameSettings;
struct WindowLoopHooks;

void remember_window(WindowLoopHooks& hooks, GameSettings& settings);

}  // namespace kb
