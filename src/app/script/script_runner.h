#pragma once
// Runs an automation script against a live engine, between frames: the frame loop calls
// before_frame() before each frame. Commands run one after another until one waits (frames,
// wait, load) or the script ends; the first failed check stops the script.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/script/script.h"
#include "engine/core/ref.h"

namespace kb {

class Button;
class Component;
class Engine;

class ScriptRunner {
  public:
    ScriptRunner(Engine& engine, Script script, std::string file_name);

    // Runs the commands due before the next frame.
    void before_frame();
    // The frame loop has stopped (quit, or a frame or time limit): a script with lines that
    // never ran fails, naming the first of them.
    void loop_ended();

    bool finished() const { return finished_; }
    // While the script waits for a time of the loop's clock: how long the next frame may be
    // so that it ends at that time and not after it (the frame loop shortens a longer frame
    // to it), so that the input of the next line lands at the same game time at any frame
    // rate; with no such wait, none.
    std::optional<double> longest_next_frame() const;
    bool failed() const { return !failure_.empty(); }
    // "FILE line N: TEXT: what was wrong"
    const std::string& failure() const { return failure_; }
    // 0 when the script passed, 1 when it failed (or is not finished).
    int exit_code() const { return finished_ && !failed() ? 0 : 1; }

    // For commands.
    Engine& engine() { return engine_; }
    void wait_frames(long frames);
    void wait_seconds(double seconds);  // of the loop's own clock
    // Runs frames until `done` holds.
    void wait_until(std::function<bool()> done);
    // Once the wait of this line is over (or after one frame, with no wait), `check` says
    // whether the line did what it asked: an empty answer, or why not (the script fails).
    void check_after_wait(std::function<std::string()> check);
    // Buttons held down by `hold`, by the name they were held with.
    std::map<std::string, Ref<Button>>& held_buttons() { return held_; }

  private:
    bool waiting();
    bool after_wait_failed();
    void fail(const ScriptLine& line, const std::string& message);

    Engine& engine_;
    Script script_;
    std::string file_;
    std::size_t next_ = 0;
    long frames_left_ = 0;
    double wait_until_time_ = -1.0;
    std::function<bool()> wait_condition_;
    std::function<std::string()> after_wait_;
    std::size_t after_wait_line_ = 0;
    std::map<std::string, Ref<Button>> held_;
    bool finished_ = false;
    std::string failure_;
};

// Reads and parses a script file. On an error returns false with "FILE line N: message"
// (or the reason the file could not be read) in `error`.
bool load_script_file(const std::string& file, Script& out, std::string& error);

}  // namespace kb
