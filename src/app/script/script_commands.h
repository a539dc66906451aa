#pragma once
// The table of script commands. A command is named by its first word, or by its first two
// words ("expect store", "set field"). Each has an argument count, a check run when the
// script is parsed and the step run when its line is reached. Other parts of the game add
// their own commands:
//
//   script_commands().add({"expect banner", 1, 1, "expect banner shown|hidden",
//                          check_fn, run_fn});
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kb {

class ScriptRunner;

// Thrown by a command's step: the check failed or could not be evaluated.
class ScriptFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ScriptCommandSpec {
    using Check = std::function<std::string(const std::vector<std::string>& args)>;
    using Run = std::function<void(ScriptRunner& runner, const std::vector<std::string>& args)>;

    std::string name;
    int min_args = 0;
    int max_args = 0;
    std::string usage;  // shown with argument errors
    Check check;        // returns an error message, empty when fine; may be empty
    Run run;
};

class ScriptCommandTable {
  public:
    void add(ScriptCommandSpec entry);
    const ScriptCommandSpec* find(const std::string& name) const;
    std::vector<std::string> names() const;

  private:
    std::map<std::string, ScriptCommandSpec> commands_;
};

// The game's table: the built-in commands, and whatever other parts have added.
ScriptCommandTable& script_commands();

// Built-in groups, each in its own file.
void add_flow_commands(ScriptCommandTable& table);
void add_input_commands(ScriptCommandTable& table);
void add_object_commands(ScriptCommandTable& table);
void add_expect_commands(ScriptCommandTable& table);
void add_world_commands(ScriptCommandTable& table);
void add_drive_commands(ScriptCommandTable& table);
void add_ads_commands(ScriptCommandTable& table);

}  // namespace kb
