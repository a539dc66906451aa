#include "scenes/gameplay_panels.h"

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "level_play/game_manager.h"

namespace kb {

namespace {

// A centred card on a dimmed screen, with a title.
GameObject& make_card(GameObject& canvas, const std::string& name, const std::string& title) {
    GameObject& panel = make_panel(canvas, name, fill_parent(), Vec4(0.02f, 0.03f, 0.05f, 0.55f));
    GameObject& card = make_panel(panel, "Card", at({0.5f, 0.5f}, {0, 0}, {720, 520}));
    make_label(card, "Title", at({0.5f, 1.0f}, {0, -70}, {680, 80}), title, 54).bold = true;
    return card;
}

// The buttons of a card in one row along its bottom.
void make_button_row(GameObject& card, GameManager& manager,
                     const std::vector<std::pair<std::string, std::string>>& buttons) {
    const float width = 150.0f;
    const float gap = 20.0f;
    const float total = static_cast<float>(buttons.size()) * (width + gap) - gap;
    float x = -total / 2.0f + width / 2.0f;
    for (const auto& [op, label] : buttons) {
        make_button(card, op, at({0.5f, 0.0f}, {x, 80}, {width, 84}), label, manager, op);
        x += width + gap;
    }
}

}  // namespace

void build_gameplay_panels(Engine& engine, GameManager& manager) {
    GameObject& canvas = make_canvas(engine, "Canvas", 10);
    make_button(canvas, "Pause", at({1.0f, 1.0f}, {-70, -60}, {100, 84}), "II", manager, "Pause");

    GameObject& complete = make_card(canvas, "CompletePanel", "Level complete");
    make_label(complete, "RewardLabel", at({0.5f, 0.62f}, {-120, 0}, {260, 60}), "Reward", 36);
    manager.rewardedText = ref_to(
        make_label(complete, "rewardedText", at({0.5f, 0.62f}, {140, 0}, {260, 60}), "0", 40));
    make_label(complete, "CashLabel", at({0.5f, 0.48f}, {-120, 0}, {260, 60}), "Cash", 36);
    manager.totalscoretext = ref_to(
        make_label(complete, "totalscoretext", at({0.5f, 0.48f}, {140, 0}, {260, 60}), "0", 40));
    make_button_row(complete, manager,
                    {{"CurrentSceneLevels", "Next"},
                     {"Retry", "Retry"},
                     {"LoadLevels", "Levels"},
                     {"mainMenu", "Menu"}});
    manager.CompletePanel = complete.parent()->ref();

    GameObject& failed = make_card(canvas, "FailedPanel", "You hit something");
    make_label(failed, "Hint", at({0.5f, 0.55f}, {0, 0}, {640, 60}),
               "Park without touching a thing", 32);
    make_button_row(failed, manager,
                    {{"Retry", "Retry"}, {"LoadLevels", "Levels"}, {"mainMenu", "Menu"}});
    manager.FailedPanel = failed.parent()->ref();

    GameObject& pause = make_card(canvas, "PausePanel", "Paused");
    make_button_row(
        pause, manager,
        {{"Resume", "Resume"}, {"Retry", "Retry"}, {"LoadLevels", "Levels"}, {"mainMenu", "Menu"}});
    manager.PausePanel = pause.parent()->ref();

    GameObject& rate = make_card(canvas, "RateUsPanel", "Enjoying kerbside?");
    make_label(rate, "Hint", at({0.5f, 0.55f}, {0, 0}, {640, 60}), "Rate it in the store", 32);
    make_button_row(rate, manager, {{"RateUs", "Rate"}, {"Later", "Later"}});
    manager.RateUsPanel = rate.parent()->ref();
    // Nothing opens the rate-us panel during play; it starts closed.
    rate.parent()->set_active(false);
}

}  // namespace kb
