#pragma once
// An automation script: one command per line, words separated by spaces, "double quotes"
// around a word with spaces (\" and \\ inside), # starting a comment. The grammar of each
// command is in docs/scripts.md; the commands themselves are in the ScriptCommandTable.
#include <optional>
#include <string>
#include <vector>

namespace kb {

class ScriptCommandTable;
struct ScriptCommandSpec;

struct ScriptLine {
    int number = 0;       // 1-based line of the file
    std::string text;     // the line as written
    std::string command;  // "frames", "expect store", ...
    std::vector<std::string> args;
    const ScriptCommandSpec* entry = nullptr;
};

struct ScriptParseError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<ScriptLine> lines;
};

// Splits one line into words; returns an error message for an unclosed quote or a bad
// escape. A line of only a comment or blanks gives no words.
std::optional<std::string> split_script_words(const std::string& line,
                                              std::vector<std::string>& words);

// Parses a whole script and checks every line against the table: unknown commands, wrong
// argument counts and arguments that cannot be right (not a number, no such class,
// operation or field) are parse errors, found before anything runs.
std::optional<ScriptParseError> parse_script(const std::string& source,
                                             const ScriptCommandTable& table, Script& out);

}  // namespace kb
