/*
 * Words the reasons a start can fail and delivers them to the log, to stderr and, where allowed,
 * to a message box. Small builder functions each pair fixed advice with the caller's technical
 * detail, and report_start_problem takes the result and sends it out, calling start_problem_text
 * for the box's version. The display test and the box itself go through two replaceable functions
 * held in static storage; while one is empty, the built-in behaviour is used.
 */
#include "app/start_problem.h"

#include <cstdio>
#include <utility>

#include "engine/core/log.h"
#include "engine/window/message_box.h"

namespace kb {

namespace {

// Kept inside a function so that it is built on first use, whatever the order in which other
// statics start. The reference returned lets the setter replace the stored function.
ErrorBoxShower& box_shower() {
    static ErrorBoxShower shower;
    return shower;
}

std::function<bool()>& display_check() {
    static std::function<bool()> check;
    return check;
}

// A message box does not wrap its text: lines are broken between words at `width`.
std::string wrapped(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t line = 0;
    std::size_t start = 0;
    // The end position itself is still visited, which handles the last word; start then becomes
    // one past the size and the loop stops. Empty text makes one pass and gives an empty result.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        // The added 1 is the space before the word. At width 10, "hello big world" joins "big" (5
        // + 1 + 3 = 9) but breaks before "world" (9 + 1 + 5 = 15). A word longer than the width is
        // never split, so a long path stays whole on its own line.
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
        // Line breaks already in the text are kept, and counting starts again after them.
        if (end < text.size() && text[end] == '\n') {
            out += '\n';
            line = 0;
        }
        start = end + 1;
    }
    return out;
}

constexpr std::size_t kBoxColumns = 72;

}  // namespace

// Here and in the builders below, the values must stay in the order title, advice, detail: all
// three are strings, so the compiler would not notice a swap.
StartProblem assets_missing(const std::string& detail) {
    return {"kerbside cannot find its game files",
            "kerbside cannot find its level files, so it cannot start. "
            "Installing the game again should put them back.",
            detail};
}

StartProblem already_running(const std::string& detail) {
    return {"kerbside is already running",
            "kerbside is already open, and only one copy at a time can use your saved "
            "progress. Switch to the game's window (it may be minimised), or close it and "
            "start the game again.",
            detail};
}

StartProblem data_folder_unusable(const std::string& detail) {
    return {"kerbside cannot keep your progress",
            "kerbside cannot use the folder where it keeps your saved progress, so it has not "
            "started. Check that the disk is not full and that the folder can be written to.",
            detail};
}

StartProblem progress_unreadable(const std::string& detail) {
    return {"kerbside cannot open your saved progress",
            "kerbside cannot open your saved progress, so it has not started; the file has "
            "been left as it was. The details below say what is wrong with it.",
            detail};
}

StartProblem no_display(const std::string& detail) {
    return {"kerbside needs a desktop to open its window on",
            "kerbside found no display to open its window on. Start it from a desktop "
            "session (for a run with no window at all, start it with --headless).",
            detail};
}

StartProblem no_graphics(const std::string& detail) {
    return {"kerbside cannot draw on this computer",
            "kerbside needs graphics that can do OpenGL 3.3 or OpenGL ES 3.0, and this "
            "computer's graphics driver did not offer either. Installing or updating the "
            "graphics driver usually helps.",
            detail};
}

StartProblem game_files_damaged(const std::string& detail) {
    return {"kerbside's game files are damaged",
            "One of kerbside's own files could not be read, so it cannot start. Installing the "
            "game again should mend it.",
            detail};
}

// Each part is wrapped on its own and the blank lines are added between them afterwards. An empty
// detail leaves its whole paragraph out, while the log paragraph is always there.
std::string start_problem_text(const StartProblem& problem, const std::filesystem::path& log) {
    std::string text = wrapped(problem.advice, kBoxColumns);
    if (!problem.detail.empty()) {
        text += "\n\n" + wrapped("Details: " + problem.detail, kBoxColumns);
    }
    text += "\n\n" + wrapped(log.empty() ? "This run keeps no log file."
                                         : "The game's log is " + log.string() + ".",
                             kBoxColumns);
    return text;
}

int report_start_problem(const StartProblem& problem, bool may_show_box) {
    Log& log = Log::get();
    // The log gets the title and the detail in one entry, kept off the terminal because stderr
    // gets its own wording below.
    log.write_unprinted(LogLevel::Error, "Cannot start: " + problem.title + ": " + problem.detail);
    // Flushed before a box can appear, so the entry is not left in a buffer while the box waits
    // for the player.
    log.flush();
    const std::filesystem::path file = log.file();
    std::fprintf(stderr, "kerbside: cannot start: %s\n", problem.advice.c_str());
    if (!problem.detail.empty()) {
        std::fprintf(stderr, "kerbside: details: %s\n", problem.detail.c_str());
    }
    if (!file.empty()) {
        std::fprintf(stderr, "kerbside: the log is %s\n", file.c_str());
    }
    std::fflush(stderr);
    // A replaced check decides alone; the session is looked at only when none is set. This is
    // worked out even if no box is allowed.
    const bool display = display_check() ? display_check()() : display_for_message_box();
    if (may_show_box && display) {
        const std::string text = start_problem_text(problem, file);
        const bool shown =
            box_shower() ? box_shower()(problem.title, text) : show_error_box(problem.title, text);
        // A box that fails to show is only noted in the log, since stderr already has the message,
        // and the exit code stays 1.
        if (!shown) {
            log.info("The message box could not be shown");
        }
    }
    return 1;
}

// The setters do no locking, so they should be called before a problem can be reported from
// another thread.
void set_error_box_shower(ErrorBoxShower shower) {
    box_shower() = std::move(shower);
}

void set_display_check(std::function<bool()> check) {
    display_check() = std::move(check);
}

}  // namespace kb
