// The menu's panels: the start, the back rules in their order, the quit confirmation, the
// links, the volume, the level buttons and the start of a level.
#include <gtest/gtest.h>

#include "engine/app_services/app_services.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/ui/slider.h"
#include "menu_fixture.h"

namespace kb::test {
namespace {

using MainMenuTest = MenuFixture;

// Panel flags in the order CarsSelection, LevelsSelection, SettingPanel, ExitPanel, MenuPanel.
void set_panels(MainMenu& menu, const std::string& flags) {
    // Same order as the string the fixture's panels() returns, so flags set here and flags read
    // there compare character by character.
    const Ref<GameObject>* order[] = {&menu.CarsSelection, &menu.LevelsSelection,
                                      &menu.SettingPanel, &menu.ExitPanel, &menu.MenuPanel};
    for (int i = 0; i < 5; ++i) {
        (*order[i])->set_active(flags[static_cast<std::size_t>(i)] == '1');
    }
}

TEST_F(MainMenuTest, StartsOnTheMainMenuOrOnTheLevelListAfterALevel) {
    MainMenu& menu = open_menu();
    EXPECT_EQ(panels(), "00001");
    EXPECT_FALSE(shown("SelectLevels"));
    EXPECT_TRUE(menu.isLoading);
    EXPECT_EQ(store().read("LevelCompleted"), 0);
    // Tells a stored 0 from a key that was never written: opening the menu must create it.
    EXPECT_TRUE(store().exists("LevelCompleted"));

    // A static flag, so it outlasts the scene load and reaches the menu built by the next
    // open_menu().
    GameManager::isNext = true;
    open_menu();
    EXPECT_EQ(panels(), "01000");
    EXPECT_TRUE(GameManager::isNext) << "only the level manager clears it";
    // The second load built a new menu, so it is looked up again; the reference taken at the top
    // belongs to the scene that was replaced.
    engine.find_first<MainMenu>()->Back();
    EXPECT_EQ(panels(), "10000") << "back from there goes to the showroom";
    EXPECT_TRUE(open("SelectLevels"));
}

TEST_F(MainMenuTest, BackActsOnTheFirstOpenPanelInItsOrder) {
    MainMenu& menu = open_menu();
    struct Case {
        const char* before;
        const char* after;
        bool select_open;
    };
    // Each row is one Back press: flags before, flags after, and whether the SelectLevels button
    // ends up on. In "01001" the menu panel's flag stays set, since Back touches just the panel it
    // acts on and the one it leads to.
    const Case cases[] = {
        {"11001", "01001", false},  // the showroom first, even over the level list
        {"01001", "10001", true},   // level list -> showroom
        {"00111", "00011", false},  // settings before the quit confirmation
        {"00011", "00001", false},  // confirmation -> main
        {"00010", "00001", false},  // confirmation alone -> main
        {"00001", "00010", false},  // main -> confirmation alone
        {"00000", "00000", false},  // nothing open: nothing happens
    };
    auto* audio = engine.system<AudioSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        set_panels(menu, c.before);
        // Switched off again for each row, so an earlier row that turned it on can't affect this
        // one.
        menu.selectCar->set_active(false);
        const int clicks = audio->play_count("click");
        menu.Back();
        EXPECT_EQ(panels(), c.after);
        EXPECT_EQ(open("SelectLevels"), c.select_open);
        // The click sounds once per press, even in the last row where no panel changes.
        EXPECT_EQ(audio->play_count("click"), clicks + 1);
    }
}

TEST_F(MainMenuTest, TheQuitConfirmationNeverStrandsThePlayer) {
    MainMenu& menu = open_menu();
    menu.exitBtn();
    // exitBtn lays the confirmation over the menu panel, whereas Back swaps one for the other.
    // "no" has to end at "00001" from both states.
    EXPECT_EQ(panels(), "00011");
    menu.no();
    EXPECT_EQ(panels(), "00001");
    // Back on the main menu replaces it by the confirmation; "no" then brings the menu back.
    menu.Back();
    EXPECT_EQ(panels(), "00010");
    menu.no();
    EXPECT_EQ(panels(), "00001");

    auto* app = engine.system<AppServices>();
    menu.exitBtn();
    // Counted after exitBtn, so the difference below belongs to yes() alone.
    const int clicks = engine.system<AudioSystem>()->play_count("click");
    menu.yes();
    EXPECT_TRUE(engine.quit_requested());
    EXPECT_EQ(engine.system<AudioSystem>()->play_count("click"), clicks + 1);
    EXPECT_NE(app, nullptr);
}

TEST_F(MainMenuTest, ButtonsMoveBetweenThePanels) {
    open_menu();
    button("Play").press();
    // The operation runs on a completed click, so a press is paired with its release.
    button("Play").release(true);
    EXPECT_EQ(panels(), "10000");
    EXPECT_TRUE(open("SelectLevels"));
    frames(1);
    button("SelectLevels").press();
    button("SelectLevels").release(true);
    EXPECT_EQ(panels(), "01000");
    // Going on to the levels with the first car leaves it stored as owned.
    EXPECT_EQ(store().read("car1"), 1);
    // The phone's back key (Escape on a desktop) does what the back buttons do.
    engine.system<Input>()->push_back();
    // Pushed input is acted on during a frame, so the panels are read after one has run.
    frames(1);
    EXPECT_EQ(panels(), "10000");
    engine.system<Input>()->push_key("escape", true);
    frames(1);
    EXPECT_EQ(panels(), "00001");
}

TEST_F(MainMenuTest, LinksOpenTheirPagesAndTheSliderSetsTheVolume) {
    MainMenu& menu = open_menu();
    const std::pair<const char*, const char*> links[] = {
        {"RateUs", "https://store.example/apps/kerbside"},
        {"MoreGame", "https://store.example/developer/kerbside-games"},
        {"Privacy", "https://store.example/privacy/kerbside"},
        {"dravikGame", "https://store.example/apps/dravik"},
        {"mollenGmae", "https://store.example/apps/mollen"},
        {"sorvane", "https://store.example/apps/sorvane"}};
    auto* app = engine.system<AppServices>();
    for (const auto& [op, url] : links) {
        // Operations are called by name, so these strings must match the registered spelling
        // exactly.
        menu.call(op);
        EXPECT_TRUE(app->was_opened(url)) << op;
    }
    // Six links and six opened pages: no operation opens a second one.
    EXPECT_EQ(app->opened_urls().size(), 6u);

    Slider& slider = *menu.volumeSlider;
    slider.set_value(0.25f);
    EXPECT_FLOAT_EQ(menu.volumeAudio->volume(), 0.25f);
}

TEST_F(MainMenuTest, LevelButtonsOpenWithProgress) {
    for (int completed : {0, 3, 10, 49}) {
        SCOPED_TRACE(completed);
        // Stored before the menu opens, because the buttons are set up from it then.
        store().write("LevelCompleted", completed);
        MainMenu& menu = open_menu();
        ASSERT_EQ(menu.LevelButton.size(), 50u);
        for (int i = 0; i < 50; ++i) {
            // The index is zero-based: with 3 completed, indices 0 to 3 are usable, which are
            // levels 1 to 4.
            EXPECT_EQ(menu.LevelButton[static_cast<std::size_t>(i)]->interactable(), i <= completed)
                << i;
        }
        // Locked buttons carry a drawn lock; the furthest open one is marked.
        menu.LevelsSelection->set_active(true);
        // shown() needs the whole parent chain active, hence the open panel; the frame lets the
        // markers update.
        frames(1);
        const std::string open_level = std::to_string(completed + 1);
        EXPECT_FALSE(shown("Lock" + open_level));
        EXPECT_TRUE(shown("Current" + open_level));
        // With 49 completed, level 50 is the furthest open one and there is no level 51 to look
        // up.
        if (completed + 2 <= 50) {
            EXPECT_TRUE(shown("Lock" + std::to_string(completed + 2)));
            EXPECT_FALSE(shown("Current" + std::to_string(completed + 2)));
        }
        if (completed > 0) {
            EXPECT_FALSE(shown("Current" + std::to_string(completed)));
        }
    }
}

TEST_F(MainMenuTest, ALevelPressOpensTheGameplaySceneASecondLaterWithTheLastPress) {
    MainMenu& menu = open_menu();
    menu.LevelsSelection->set_active(true);
    store().write("LevelCompleted", 4);
    menu.Levels(2);
    frames(30);
    // Comes 30 frames after the first press. It replaces the chosen level but does not restart the
    // wait.
    menu.Levels(5);  // within the second: overwrites the level
    EXPECT_TRUE(open("LevelsSelection"));
    menu.Back();  // the second runs out whatever the player does
    // 30 + 29 = 59 frames since the first press, just short of a second at 60 a second. The next
    // two frames pass it; a wait restarted by the second press would run to frame 90.
    frames(29);
    EXPECT_EQ(engine.scenes().current_index(), 1);
    frames(2);
    EXPECT_EQ(engine.scenes().current_index(), 2);
    EXPECT_EQ(MainMenu::CurrentLevel, 5);
}

TEST_F(MainMenuTest, ALevelNumberOutsideTheShippedOnesOpensNothing) {
    MainMenu& menu = open_menu();
    for (int level : {0, -3, 51}) {
        menu.Levels(level);
    }
    // One and a half seconds, longer than the delay before a level opens, so a start that was
    // wrongly accepted would show by now.
    frames(90);
    EXPECT_EQ(engine.scenes().current_index(), 1);
    EXPECT_EQ(MainMenu::CurrentLevel, 0);
}

TEST_F(MainMenuTest, ThePracticeYardButtonStaysPutWhereThereIsNoYard) {
    open_menu();
    // The case needs a build without the scene; where it is registered, the button would rightly
    // leave the menu.
    if (engine.scenes().has_scene("PracticeYard")) {
        GTEST_SKIP() << "the yard exists in this build";
    }
    // The press is still accepted: the button stays usable and its operation does nothing.
    ASSERT_TRUE(button("PracticeYard").press());
    button("PracticeYard").release(true);
    frames(2);
    EXPECT_EQ(engine.scenes().current_index(), 1);
    EXPECT_EQ(panels(), "00001");
}

TEST_F(MainMenuTest, ThePracticeYardButtonOpensTheSceneOfThatName) {
    engine.scenes().register_scene(50, "PracticeYard", [](Engine& e) { e.create_object("Yard"); });
    open_menu();
    button("PracticeYard").press();
    button("PracticeYard").release(true);
    // One frame is enough for the requested scene to become current.
    frames(1);
    EXPECT_EQ(engine.scenes().current_name(), "PracticeYard");
}

}  // namespace
}  // namespace kb::test
