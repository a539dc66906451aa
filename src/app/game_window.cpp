#include "app/game_window.h"

#include "app/options.h"
#include "app/script/script_runner.h"
#include "app/window_loop.h"
#include "engine/core/engine.h"

namespace kb {

int run_game_window(Engine& engine, const Options& options, ScriptRunner* script) {
    WindowLoopHooks hooks;
    const int code = run_window_loop(engine, options, hooks);
    if (script != nullptr) {
        script->loop_ended();
        return code != 0 ? code : script->exit_code();
    }
    return code;
}

}  // namespace kb
