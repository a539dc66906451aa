#pragma once
// The game in a window: SDL window and GL context, renderer, sound output, the frame loop
// with vertical sync and a sleeping frame limiter, screenshots. With --headless (and a
// screenshot to take) it draws offscreen on the fixed 60 Hz clock, with no sound.
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "engine/window/frame_limiter.h"
#include "engine/window/input_events.h"

namespace kb {

class Engine;
class OpenAlOutput;
class RenderSystem;
class Window;
struct Options;
struct WindowSettings;

struct WindowLoopHooks {
    // Before the window opens: the player's size and full screen.
    std::function<void(WindowSettings&)> configure_window;
    // After the last frame, while the window is still open (to remember its size).
    std::function<void(const Window&)> on_window_closing;
    // Called once the renderer and the sound output exist, before the first frame. Both
    // stay valid until on_shutdown is called.
    std::function<void(RenderSystem&, OpenAlOutput&)> on_ready;
    std::function<void()> on_shutdown;
    // Once the devices are open: whether the machine has an accelerometer to tilt.
    std::function<void(bool has_accelerometer)> on_devices;
    // The device input of each frame, before the engine runs the frame (focus_lost is also
    // set after the window was minimised).
    std::function<void(const FrameEvents&)> on_input;
    // Before each frame; returning false ends the loop (an automation script that is done).
    std::function<bool()> before_frame;
    // Each frame, after before_frame: the longest the frame may count (an automation script
    // waiting for a time of the loop's clock has its wait end with a frame, not inside one);
    // none for a frame as long as the clock says.
    std::function<std::optional<double>()> longest_frame;
    // Each frame, with the drawable size in pixels, before the engine runs the frame.
    std::function<void(int width, int height)> on_resize;
    // Each frame, before the input: the window and the renderer, to follow the player's
    // display options (full screen, size, quality) as they change.
    std::function<void(Window&, RenderSystem&)> follow_display;
    // The frame-rate policy, read every frame (default: vsync off, 60 frames a second).
    std::function<FramePolicy()> frame_policy;
    // Turns the loop's own exit code into the run's, once the loop is over (the result of an
    // automation script).
    std::function<int(int loop_code)> exit_code;
};

// Runs until the game quits, the window closes or --frames/--seconds are reached. Returns
// the process's exit code. The loop keeps its own copy of the hooks; the engine and the
// options must outlive it.
//
// In the browser it hands the loop to the page's display refresh and returns
// kLoopRunsInPage at once (or an exit code if the window could not open): the frames run
// after main has returned, so the engine, the options and everything the hooks reach must
// live on the heap, not in the caller's stack frames. When the loop ends it tears itself
// down, then what keep_until_loop_ends was given, prints "kerbside: finished with exit code
// N" and ends the program.
int run_window_loop(Engine& engine, const Options& options, const WindowLoopHooks& hooks = {});

#ifdef __EMSCRIPTEN__
// What run_window_loop returns in the browser once the page runs the loop.
inline constexpr int kLoopRunsInPage = std::numeric_limits<int>::min();

// Gives the loop the page runs what it must keep until the game ends. After the last frame
// and once the loop's own window, renderer and sound are gone, `finish` is called with the
// loop's exit code and returns the program's; then it is destroyed, and with it what it
// holds (the engine, the store), before the program ends.
void keep_until_loop_ends(std::function<int(int loop_code)> finish);

// The line the page's test waits for: the game is over, with this exit code.
void tell_page_finished(int code);
#endif

}  // namespace kb
