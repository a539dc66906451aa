#include "screens/gameplay_panels.h"

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "level_play/game_manager.h"
#include "level_play/parked_banner.h"
#include "level_play/reward_counter.h"
#include "level_play/star_fill.h"
#include "levels/level_library.h"
#include "screens/bindings_screen.h"
#include "screens/driving_look.h"
#include "screens/options_screen.h"
#include "screens/panel_cards.h"
#include "screens/parking_aid_row.h"
#include "world/props.h"

namespace kb {

void build_gameplay_panels(Engine& engine, GameManager& manager) {
    GameObject& canvas = make_canvas(engine, "Canvas", 10);
    Button& pause_button =
        make_button(canvas, "Pause", at({1.0f, 1.0f}, {-20, -18}, {100, 84}), "", manager, "Pause");
    pause_button.get_component<Image>()->color = kControlColor;
    add_icon(pause_button, "icon_pause", {0, 0}, {56, 56});

    GameObject& complete = make_card(canvas, "CompletePanel", "Level complete", {760, 620});
    // The stars of the finish, filled in one by one as the panel opens.
    Text& stars = make_label(complete, "starsText", at({0.5f, 1.0f}, {0, -140}, {400, 70}), "", 60);
    stars.color = Vec4(1.0f, 0.82f, 0.2f, 1.0f);
    stars.game_object().add_component<StarFill>().manager = ref_to(manager);
    manager.starsText = ref_to(stars);
    make_label(complete, "RewardLabel", at({0.5f, 0.66f}, {-120, 0}, {260, 60}), "Reward", 36);
    manager.rewardedText = ref_to(
        make_label(complete, "rewardedText", at({0.5f, 0.66f}, {140, 0}, {260, 60}), "0", 40));
    // The reward counts up over the figure when the panel opens.
    Text& count =
        make_label(complete, "RewardCount", at({0.5f, 0.66f}, {140, 0}, {260, 60}), "", 40);
    count.game_object().add_component<RewardCounter>().figure = manager.rewardedText;
    make_label(complete, "CashLabel", at({0.5f, 0.57f}, {-120, 0}, {260, 60}), "Cash", 36);
    manager.totalscoretext = ref_to(
        make_label(complete, "totalscoretext", at({0.5f, 0.57f}, {140, 0}, {260, 60}), "0", 40));
    // How the car was parked: the time against par, how far off centre and askew, the best.
    manager.finishDetails = ref_to(
        make_label(complete, "finishDetails", at({0.5f, 0.0f}, {0, 200}, {700, 100}), "", 26));
    // After the last level, and after a player's own layout, there is no next one to open:
    // that button is left out.
    std::vector<std::pair<std::string, std::string>> after_finish = {
        {"Retry", "Retry"}, {"LoadLevels", "Levels"}, {"mainMenu", "Menu"}};
    if (MainMenu::CurrentLevel < kLevelCount && run_fields::OwnLevel.empty()) {
        after_finish.insert(after_finish.begin(), {"CurrentSceneLevels", "Next"});
    }
    make_button_row(complete, manager, after_finish, 150.0f, kPanelButtonColor);
    // The way into the bay, played again; hidden when nothing was recorded. Level with the
    // stars, out to the right of them and of the figures below.
    Button& replay = make_button(complete, "WatchReplay", at({1.0f, 1.0f}, {-40, -150}, {130, 56}),
                                 "Replay", manager, "WatchReplay");
    replay.get_component<Image>()->color = kPanelButtonColor;
    manager.replayButton = replay.game_object().ref();
    manager.CompletePanel = complete.parent()->ref();

    GameObject& failed = make_card(canvas, "FailedPanel", "You hit something");
    // The title names what the car touched once the level fails.
    if (GameObject* title = failed.find_child("Title")) {
        manager.failedTitle = ref_to(*title->get_component<Text>());
    }
    make_label(failed, "Hint", at({0.5f, 0.55f}, {0, 0}, {640, 60}),
               "Park without touching a thing", 32);
    make_button_row(failed, manager,
                    {{"Retry", "Retry"}, {"LoadLevels", "Levels"}, {"mainMenu", "Menu"}}, 150.0f,
                    kPanelButtonColor);
    // After three failures in a row: watch the autopilot drive the level once.
    Button& show_me = make_button(failed, "ShowMe", at({0.5f, 0.0f}, {0, 185}, {260, 64}),
                                  "Show me", manager, "ShowMe");
    show_me.get_component<Image>()->color = kPanelButtonColor;
    show_me.game_object().set_active(false);
    manager.showMeButton = show_me.game_object().ref();
    manager.FailedPanel = failed.parent()->ref();

    GameObject& pause = make_card(canvas, "PausePanel", "Paused");
    add_parking_aid_row(pause, 290.0f);
    make_button_row(pause, manager,
                    {{"Resume", "Resume"}, {"Retry", "Retry"}, {"mainMenu", "Menu"}}, 170.0f,
                    kPanelButtonColor);
    make_button(pause, "Controls", at({0.5f, 0.0f}, {-140, 190}, {260, 64}), "Controls",
                build_bindings_screen(engine), "Open");
    make_button(pause, "Options", at({0.5f, 0.0f}, {140, 190}, {260, 64}), "Options",
                build_options_screen(engine), "Open");
    manager.PausePanel = pause.parent()->ref();

    GameObject& rate = make_card(canvas, "RateUsPanel", "Enjoying kerbside?");
    make_label(rate, "Hint", at({0.5f, 0.55f}, {0, 0}, {640, 60}), "Rate it in the store", 32);
    make_button_row(rate, manager, {{"RateUs", "Rate"}, {"Later", "Later"}}, 150.0f,
                    kPanelButtonColor);
    manager.RateUsPanel = rate.parent()->ref();
    // Nothing opens the rate-us panel during play; it starts closed.
    rate.parent()->set_active(false);
}

GameObject& build_parked_banner(Engine& engine) {
    // Above the driving controls and under the level's panels.
    GameObject& canvas = make_canvas(engine, "FinishBanner", 8);
    Image& plate =
        make_image(canvas, "ParkedBanner", at({0.5f, 1.0f}, {0, -150}, {520, 110}), kPlateColor);
    plate.raycast_target = false;
    Text& words = make_label(plate.game_object(), "ParkedText", fill_parent(), "Parked!", 64);
    words.bold = true;
    words.color = rgb_hex(palette::kFinishLine);
    plate.game_object().set_active(false);
    ParkedBanner::banner = plate.game_object().ref();

    // While the crash replays, a smaller plate says so and how to skip it.
    Image& replay =
        make_image(canvas, "ReplayBanner", at({0.5f, 1.0f}, {0, -130}, {520, 80}), kPlateColor);
    replay.raycast_target = false;
    Text& replay_words = make_label(replay.game_object(), "ReplayText", fill_parent(),
                                    "Replay \u2013 tap to skip", 40);
    replay_words.bold = true;
    replay.game_object().set_active(false);

    // While the autopilot shows how the level is driven: a plate in the top row, after the
    // level and speed read-outs and short of the camera switch on any screen from 4:3 to the
    // widest phone, so it hides neither them nor the way ahead.
    Image& demo = make_image(canvas, "DemoBanner", at({0.0f, 1.0f}, {600, -18}, {260, 52}),
                             kPanelButtonColor);
    demo.raycast_target = false;
    Text& demo_words =
        make_label(demo.game_object(), "DemoText", fill_parent(), "Autopilot demo", 26);
    demo_words.bold = true;
    demo.game_object().set_active(run_fields::demo);
    return replay.game_object();
}

}  // namespace kb
