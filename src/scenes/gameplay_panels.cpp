/*
 * Builds the driving screen's pause button and four cards on one canvas, and hands the level
 * manager references to the panels and the two figures it works with. Buttons reach the manager
 * through handler names given as strings, so renaming a handler means changing its string here
 * too.
 */
#include "scenes/gameplay_panels.h"

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "front_end/main_menu.h"
#include "level_play/game_manager.h"
#include "scenes/bindings_screen.h"
#include "scenes/level_library.h"
#include "scenes/panel_cards.h"

namespace kb {

void build_gameplay_panels(Engine& engine, GameManager& manager) {
    GameObject& canvas = make_canvas(engine, "Canvas", 10);
    // The gameplay scene finds this object by the name "Pause" to hide it during a replay.
    make_button(canvas, "Pause", at({1.0f, 1.0f}, {-70, -60}, {100, 84}), "II", manager, "Pause");

    GameObject& complete = make_card(canvas, "CompletePanel", "Level complete");
    make_label(complete, "RewardLabel", at({0.5f, 0.62f}, {-120, 0}, {260, 60}), "Reward", 36);
    // Caption and figure sit 260 apart (-120 to 140), exactly one label width, so they meet
    // without overlapping.
    manager.rewardedText = ref_to(
        make_label(complete, "rewardedText", at({0.5f, 0.62f}, {140, 0}, {260, 60}), "0", 40));
    make_label(complete, "CashLabel", at({0.5f, 0.48f}, {-120, 0}, {260, 60}), "Cash", 36);
    manager.totalscoretext = ref_to(
        make_label(complete, "totalscoretext", at({0.5f, 0.48f}, {140, 0}, {260, 60}), "0", 40));
    // After the last level there is no next one to open: that button is left out.
    std::vector<std::pair<std::string, std::string>> after_finish = {
        {"Retry", "Retry"}, {"LoadLevels", "Levels"}, {"mainMenu", "Menu"}};
    // Read once, while the scene is built: with 50 levels, level 49 gets four buttons with Next
    // first, level 50 gets three.
    if (MainMenu::CurrentLevel < kLevelCount) {
        after_finish.insert(after_finish.begin(), {"CurrentSceneLevels", "Next"});
    }
    make_button_row(complete, manager, after_finish);
    // The manager gets the card's parent, since switching off the card alone would leave that
    // parent active.
    manager.CompletePanel = complete.parent()->ref();

    GameObject& failed = make_card(canvas, "FailedPanel", "You hit something");
    make_label(failed, "Hint", at({0.5f, 0.55f}, {0, 0}, {640, 60}),
               "Park without touching a thing", 32);
    make_button_row(failed, manager,
                    {{"Retry", "Retry"}, {"LoadLevels", "Levels"}, {"mainMenu", "Menu"}});
    manager.FailedPanel = failed.parent()->ref();

    GameObject& pause = make_card(canvas, "PausePanel", "Paused");
    make_button_row(pause, manager,
                    {{"Resume", "Resume"}, {"Retry", "Retry"}, {"mainMenu", "Menu"}});
    // Unlike the row above, this button calls the bindings screen, built here, not the manager.
    make_button(pause, "Controls", at({0.5f, 0.5f}, {0, 0}, {260, 84}), "Controls",
                build_bindings_screen(engine), "Open");
    manager.PausePanel = pause.parent()->ref();

    GameObject& rate = make_card(canvas, "RateUsPanel", "Enjoying kerbside?");
    make_label(rate, "Hint", at({0.5f, 0.55f}, {0, 0}, {640, 60}), "Rate it in the store", 32);
    make_button_row(rate, manager, {{"RateUs", "Rate"}, {"Later", "Later"}});
    manager.RateUsPanel = rate.parent()->ref();
    // Nothing opens the rate-us panel during play; it starts closed.
    rate.parent()->set_active(false);
}

}  // namespace kb
