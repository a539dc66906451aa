/*
 * Steps through a parsed script between frames, keeping its place in next_ and its reason to pause
 * in a frame count, a clock time or a condition. A command sets these through the wait functions
 * while it runs; before_frame then stops and tries them again before each later frame. A check
 * left by check_after_wait is held until the wait is over and is settled before the next line
 * starts. The first failure fills failure_, which ends all further work.
 */
#include "app/script/script_runner.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/script/script_commands.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"

namespace kb {

ScriptRunner::ScriptRunner(Engine& engine, Script script, std::string file_name)
    : engine_(engine), script_(std::move(script)), file_(std::move(file_name)) {}

void ScriptRunner::wait_frames(long frames) {
    frames_left_ = frames;
}

void ScriptRunner::wait_seconds(double seconds) {
    wait_until_time_ = engine_.time().unscaled_time() + seconds;
}

std::optional<double> ScriptRunner::longest_next_frame() const {
    // A wait that is all but over (within the rounding of summed frame times) takes a whole
    // frame, as before: it must not leave a sliver of a frame behind.
    constexpr double kSliver = 1e-4;
    if (finished_ || failed() || frames_left_ > 0 || wait_until_time_ < 0.0) {
        return std::nullopt;
    }
    // With 0.025 s left, a frame of 0.0167 s fits under this limit; the next one may then last
    // only 0.0083 s, so it ends on the time waited for.
    const double left = wait_until_time_ - engine_.time().unscaled_time();
    if (left <= kSliver) {
        return std::nullopt;
    }
    return left;
}

void ScriptRunner::wait_until(std::function<bool()> done) {
    wait_condition_ = std::move(done);
}

void ScriptRunner::check_after_wait(std::function<std::string()> check) {
    after_wait_ = std::move(check);
    // next_ was moved past the running line before its command was called, so one less is that
    // line, and a late failure is reported against it.
    after_wait_line_ = next_ - 1;
    if (frames_left_ == 0 && wait_until_time_ < 0.0 && !wait_condition_) {
        frames_left_ = 1;  // the frame that does it must run first
    }
}

bool ScriptRunner::waiting() {
    // The count drops on each call, including the one made right after the command. A wait of 2
    // goes to 1 and then to 0, holding the script back for two frames, and the third call lets it
    // go on.
    if (frames_left_ > 0) {
        --frames_left_;
        return true;
    }
    // A small allowance absorbs the rounding of summed frame times.
    if (wait_until_time_ >= 0.0 && engine_.time().unscaled_time() + 1e-6 < wait_until_time_) {
        return true;
    }
    // A negative time means no timed wait. The condition is asked only once the frame count and
    // the time are both over.
    wait_until_time_ = -1.0;
    if (wait_condition_) {
        if (!wait_condition_()) {
            return true;
        }
        wait_condition_ = nullptr;
    }
    return false;
}

void ScriptRunner::fail(const ScriptLine& line, const std::string& message) {
    failure_ = file_ + " line " + std::to_string(line.number) + ": " + line.text + ": " + message;
    log_error("Script failed: " + failure_);
}

bool ScriptRunner::after_wait_failed() {
    if (!after_wait_) {
        return false;
    }
    const std::string problem = after_wait_();
    after_wait_ = nullptr;
    if (!problem.empty()) {
        fail(script_.lines[after_wait_line_], problem);
        return true;
    }
    return false;
}

void ScriptRunner::before_frame() {
    // The order matters: waiting() counts frames down, so it must run once per call, and the
    // pending check may be looked at only after it answers false.
    if (finished_ || failed() || waiting() || after_wait_failed()) {
        return;
    }
    while (next_ < script_.lines.size()) {
        const ScriptLine& line = script_.lines[next_++];
        try {
            line.entry->run(*this, line.args);
        } catch (const std::exception& e) {
            fail(line, e.what());
            return;
        }
        // The wait is tried at once, so a condition that already holds costs no frame and the next
        // line follows directly.
        if (frames_left_ > 0 || wait_until_time_ >= 0.0 || wait_condition_) {
            if (waiting()) {
                return;
            }
        }
        if (after_wait_failed()) {
            return;
        }
    }
    finished_ = true;
    log_info("Script " + file_ + " passed");
}

void ScriptRunner::loop_ended() {
    // A check still pending when the loop stops is run here even if its wait was not over, so the
    // last line cannot pass unchecked.
    if (finished_ || failed() || after_wait_failed()) {
        return;
    }
    if (next_ >= script_.lines.size()) {
        finished_ = true;  // the last command was waiting: nothing was left unchecked
        log_info("Script " + file_ + " passed");
        return;
    }
    const ScriptLine& line = script_.lines[next_];
    fail(line, engine_.quit_requested() ? "the game quit before this line ran"
                                        : "the run stopped before this line ran");
}

bool load_script_file(const std::string& file, Script& out, std::string& error) {
    std::error_code ec;
    // Opening a folder as a stream can succeed on some systems, so it is ruled out first; the
    // error_code form keeps this test from throwing.
    if (std::filesystem::is_directory(file, ec)) {
        error = "cannot read the script " + file + ": it is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + file;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the script " + file;
        return false;
    }
    if (auto parse_error = parse_script(text.str(), script_commands(), out)) {
        error = file + " line " + std::to_string(parse_error->line) + ": " + parse_error->message;
        return false;
    }
    return true;
}

}  // namespace kb
