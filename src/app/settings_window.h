#pragma once
// The window opens at the size and in the full-screen state the player left it in, and both
// are remembered in the settings file when the game closes a real (not offscreen) window.
// While the game runs, the window and the renderer follow the display options as the player
// changes them (full screen, window size, drawing quality); full screen switched with F11 or
// Alt+Enter is written back into the settings, so the options screen shows it.
namespace kb {

class GameSettings;
struct WindowLoopHooks;

void remember_window(WindowLoopHooks& hooks, GameSettings& settings);

}  // namespace kb
