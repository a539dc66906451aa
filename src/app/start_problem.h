#pragma once
// Why the game cannot start, told to the player as well as to a terminal: in a message box
// where the game would have opened its window on a display, and always on stderr and in the
// log, with where the log is.
#include <filesystem>
#include <functional>
#include <string>

namespace kb {

struct StartProblem {
    std::string title;   // the box's title: what is wrong, in a few words
    std::string advice;  // for a player: what is wrong and what to do about it
    std::string detail;  // the technical reason, for a bug report
};

// The problems a start can meet, worded for a player; `detail` is the technical reason.
StartProblem assets_missing(const std::string& detail);
StartProblem already_running(const std::string& detail);
StartProblem data_folder_unusable(const std::string& detail);
StartProblem progress_unreadable(const std::string& detail);
StartProblem no_display(const std::string& detail);
StartProblem no_graphics(const std::string& detail);
StartProblem game_files_damaged(const std::string& detail);

// The whole message: the advice, the details and where the log is (`log` empty: none).
std::string start_problem_text(const StartProblem& problem, const std::filesystem::path& log);

// Logs the problem as an error, prints it on stderr and, when `may_show_box` and there is a
// display, shows it in a box and waits for the player to close it. Returns the exit code, 1.
int report_start_problem(const StartProblem& problem, bool may_show_box);

// What shows the box (tests look at what would be shown); an empty function restores SDL's.
using ErrorBoxShower = std::function<bool(const std::string& title, const std::string& text)>;
void set_error_box_shower(ErrorBoxShower shower);
// Whether there is a display for a box (tests say yes or no); empty: look at the session.
void set_display_check(std::function<bool()> check);

}  // namespace kb
