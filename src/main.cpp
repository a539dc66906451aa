// kerbside: a 3D driving and parking-challenge game.
#include <string>
#include <vector>

#include "app/app.h"
#ifdef __EMSCRIPTEN__
#include "app/window_loop.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = kb::run_app(args);
#ifdef __EMSCRIPTEN__
    if (code == kb::kLoopRunsInPage) {
        // The game goes on in the page's frame loop, which keeps the program alive after main
        // returns and ends it when the game is over.
        return 0;
    }
    // Ended before any frame (a flag refused, the window could not open): the page's test
    // waits for this line too.
    kb::tell_page_finished(code);
#endif
    return code;
}
