/*
 * Keeps script commands in a map by name and builds the game's shared table, built-in groups
 * included, on the first call of script_commands().
 */
#include "app/script/script_commands.h"

namespace kb {

void ScriptCommandTable::add(ScriptCommandSpec entry) {
    const std::string name = entry.name;
    // A name already present has its entry overwritten in place, so pointers handed out by find
    // stay valid but show the new command.
    commands_[name] = std::move(entry);
}

const ScriptCommandSpec* ScriptCommandTable::find(const std::string& name) const {
    auto it = commands_.find(name);
    return it != commands_.end() ? &it->second : nullptr;
}

std::vector<std::string> ScriptCommandTable::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : commands_) {
        out.push_back(name);
    }
    return out;
}

ScriptCommandTable& script_commands() {
    static ScriptCommandTable table = [] {
        ScriptCommandTable t;
        add_flow_commands(t);
        add_input_commands(t);
        add_object_commands(t);
        add_expect_commands(t);
        add_world_commands(t);
        add_drive_commands(t);
        add_ads_commands(t);
        return t;
    }();
    return table;
}

}  // namespace kb
