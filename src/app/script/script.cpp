/*
 * Turns script text into a Script in two layers: split_script_words cuts one line into words, and
 * parse_script matches those words against the command table and builds a ScriptLine for each
 * command. Parsing stops at the first error and returns its line number, while lines accepted
 * before it stay in the output. Each ScriptLine keeps a pointer into the table, so the table has
 * to outlive the script.
 */
#include "app/script/script.h"

#include <sstream>

#include "app/script/script_commands.h"

namespace kb {

std::optional<std::string> split_script_words(const std::string& line,
                                              std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        const char ch = line[i];
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
            continue;
        }
        // Tested only where a word would begin, so in a#b the # belongs to the word, and inside
        // quotes it is plain text.
        if (ch == '#') {
            break;  // a comment runs to the end of the line
        }
        std::string word;
        if (ch == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // The end of the line is tested first, because a backslash may be its last
                    // character and line[i] would then not be an escaped one.
                    if (i >= n || (line[i] != '"' && line[i] != '\\')) {
                        return std::string("only \\\" and \\\\ may follow a backslash in quotes");
                    }
                    word += line[i++];
                    continue;
                }
                word += c;
            }
            if (!closed) {
                return std::string("the quote is not closed");
            }
            if (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                return std::string("a closing quote must end its word");
            }
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    return std::string("a quote may only start a word");
                }
                word += line[i++];
            }
        }
        // Pushed even when empty, so a pair of quotes with nothing between them counts as an
        // argument.
        words.push_back(std::move(word));
    }
    return std::nullopt;
}

std::optional<ScriptParseError> parse_script(const std::string& source,
                                             const ScriptCommandTable& table, Script& out) {
    out.lines.clear();
    std::istringstream in(source);
    std::string text;
    int number = 0;
    bool after_quit = false;
    std::vector<std::string> words;
    while (std::getline(in, text)) {
        ++number;
        if (auto error = split_script_words(text, words)) {
            return ScriptParseError{number, *error};
        }
        // Skipped after counting, so line numbers match the file, and before the quit test, so
        // comments and blank lines may follow quit.
        if (words.empty()) {
            continue;
        }
        if (after_quit) {
            return ScriptParseError{number, "nothing can run after quit"};
        }
        ScriptLine line;
        line.number = number;
        line.text = text.substr(text.find_first_not_of(" \t"));
        while (!line.text.empty() && (line.text.back() == ' ' || line.text.back() == '\r')) {
            line.text.pop_back();
        }
        std::size_t used = 1;
        const ScriptCommandSpec* entry = nullptr;
        // The two-word name is tried first, so "expect store" wins over a plain "expect". For
        // "frames 10" that lookup finds nothing, the one-word lookup finds "frames", and "10"
        // becomes its argument.
        if (words.size() >= 2) {
            entry = table.find(words[0] + " " + words[1]);
            used = 2;
        }
        if (entry == nullptr) {
            entry = table.find(words[0]);
            used = 1;
        }
        if (entry == nullptr) {
            const bool family = table.find(words[0]) == nullptr && words.size() >= 2;
            return ScriptParseError{number,
                                    "unknown command '" +
                                        (family && (words[0] == "expect" || words[0] == "set")
                                             ? words[0] + " " + words[1]
                                             : words[0]) +
                                        "'"};
        }
        line.command = entry->name;
        line.args.assign(words.begin() + static_cast<std::ptrdiff_t>(used), words.end());
        line.entry = entry;
        const int count = static_cast<int>(line.args.size());
        // The count is settled before the check runs, because checks read arguments up to the
        // minimum without testing the size.
        if (count < entry->min_args || count > entry->max_args) {
            return ScriptParseError{number, "wrong number of arguments; usage: " + entry->usage};
        }
        if (entry->check) {
            if (std::string error = entry->check(line.args); !error.empty()) {
                return ScriptParseError{number, error + " (usage: " + entry->usage + ")"};
            }
        }
        after_quit = entry->name == "quit";
        out.lines.push_back(std::move(line));
    }
    return std::nullopt;
}

}  // namespace kb
