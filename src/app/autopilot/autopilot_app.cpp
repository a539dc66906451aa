/*
 * Connects the autopilot to its two users and prints the level checks. For the command line it
 * creates an autopilot that prints each result, stores an exit code and asks the engine to quit.
 * For the failure panel it registers a function that creates a demonstration autopilot on the
 * current level, which removes itself when done.
 */
#include "app/autopilot/autopilot_app.h"

#include <chrono>
#include <cstdio>

#include "app/autopilot/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "levels/level_check.h"

namespace kb {

std::shared_ptr<AutopilotOutcome> install_autopilot(Engine& engine,
                                                    const std::vector<int>& levels) {
    // Shared between the caller and the on_done callback, so it stays valid whichever of them goes
    // first.
    auto outcome = std::make_shared<AutopilotOutcome>();
    GameObject& object = engine.create_object("Autopilot");
    object.set_keep_across_loads(true);
    auto& pilot = object.add_component<Autopilot>();
    pilot.levels = levels;
    const bool table = levels.size() > 1;
    const auto started = std::chrono::steady_clock::now();
    if (table) {
        std::printf("%s\n", table_header().c_str());
    }
    pilot.on_level = [table](const LevelRun& run) {
        std::printf("%s\n", (table ? table_row(run) : run_line(run)).c_str());
        std::fflush(stdout);
    };
    pilot.on_done = [outcome, table, started, &engine](const std::vector<LevelRun>& runs) {
        // Counted from installation, so scene loads and pauses between levels are included.
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (table) {
            std::printf("%s\n", table_summary(runs, wall).c_str());
        }
        // An empty list of runs counts as failure, not as success.
        bool all = !runs.empty();
        for (const LevelRun& run : runs) {
            all = all && run.finished;
        }
        outcome->done = true;
        outcome->exit_code = all ? 0 : 1;
        engine.request_quit();
    };
    return outcome;
}

void install_demo_starter() {
    // run_fields::demo is not set here. It must be true by the time the drive begins, because
    // Autopilot::drive() gives up a demonstration when it finds the flag false.
    run_fields::startDemo = [](Engine& engine) {
        constexpr int kGameplayIndex = 2;
        GameObject& object = engine.create_object("ShowMeAutopilot");
        object.set_keep_across_loads(true);
        auto& pilot = object.add_component<Autopilot>();
        pilot.demo = true;
        pilot.levels = {MainMenu::CurrentLevel};
        pilot.on_done = [&engine, &object](const std::vector<LevelRun>& runs) {
            // The list is empty when the demonstration was called off before its level ended.
            if (!runs.empty()) {
                log_info("Show me: " + run_line(runs.front()));
            }
            engine.destroy(object);
            if (run_fields::demo) {
                // Played out: the level opens again, for the player.
                run_fields::demo = false;
                engine.scenes().load(kGameplayIndex);
            }
        };
    };
}

int run_level_check() {
    std::vector<std::string> lines;
    const bool ok = check_all_levels(lines);
    for (const std::string& line : lines) {
        std::printf("%s\n", line.c_str());
    }
    return ok ? 0 : 1;
}

}  // namespace kb
