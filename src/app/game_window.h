#pragma once
// The game in its window: the window loop wired to the engine's services (device input, the
// user interface's screen, sound, opening pages, the clipboard, screenshots) and to an
// automation script when one runs.
namespace kb {

class Engine;
class ScriptRunner;
struct Options;

int run_game_window(Engine& engine, const Options& options, ScriptRunner* script);

}  // namespace kb
