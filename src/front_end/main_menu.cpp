/*
 * Runs the menu scene by switching panels on and off. Which panel is open is read back from the
 * scene objects themselves, so no second record of it has to be kept in step. start() sets the
 * opening view, the button operations change it, and Back() picks its step from whichever panel is
 * open. Choosing a level puts its number in the run-wide fields and loads the gameplay scene a
 * second later. The showroom operations registered here are defined in main_menu_showroom.cpp and
 * work on the same panels.
 */
#include "front_end/main_menu.h"

#include "advertising/ads_pelmar_quorin.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "front_end/panel_switch.h"
#include "game_state/run_fields.h"

namespace kb {

Ref<MainMenu> MainMenu::instance;
int& MainMenu::CurrentLevel = run_fields::CurrentLevel;

namespace {

constexpr int kGameplayScene = 2;
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 50;

}  // namespace

void MainMenu::awake() {
    // Puts the clock back to normal speed in case the scene before left it slowed or stopped.
    engine().time().set_time_scale(1.0f);
    instance = ref_to(*this);
}

void MainMenu::start() {
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) { a.ShowBanerTop(); });
    isLoading = true;
    set_open(MenuPanel, true);
    for (const auto* panel : {&ExitPanel, &SettingPanel, &CarsSelection, &LevelsSelection}) {
        set_open(*panel, false);
    }
    set_open(selectCar, false);
    show_car(0);
    prepare_level_buttons();
    // The flag is just read here, so it keeps its value for the next menu start unless another
    // component changes it.
    if (run_fields::isNext) {
        set_open(MenuPanel, false);
        set_open(LevelsSelection, true);
    } else {
        set_open(MenuPanel, true);
        set_open(LevelsSelection, false);
    }
    // LevelsSelection is left out of this list because the branch above has just decided it.
    for (const auto* panel : {&ExitPanel, &SettingPanel, &CarsSelection, &selectCar}) {
        set_open(*panel, false);
    }
}

void MainMenu::Play() {
    set_open(MenuPanel, false);
    set_open(CarsSelection, true);
    set_open(selectCar, true);
    play_click();
}

// MenuPanel stays open beneath the settings, as it does beneath the quit confirmation opened by
// exitBtn().
void MainMenu::Setting() {
    set_open(SettingPanel, true);
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) {
        a.ShowLargePelmarBanner();
        a.PelmarInterstitial_QuorinSimpleVideo();
    });
    play_click();
}

void MainMenu::exitBtn() {
    set_open(ExitPanel, true);
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) {
        a.ShowLargePelmarBanner();
        a.QuorinSimpleVideo_PelmarInterstitial();
    });
    play_click();
}

void MainMenu::yes() {
    if (auto* app = engine().system<AppServices>()) {
        app->quit();
    } else {
        engine().request_quit();
    }
    play_click();
}

void MainMenu::no() {
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) { a.HideLargePelmarBanner(); });
    set_open(ExitPanel, false);
    // When Back() opened the confirmation it closed MenuPanel first, so closing this panel alone
    // would leave nothing open.
    keep_a_panel_open();
    play_click();
}

// Acts on the first open panel in this order. MenuPanel has to come last: Setting() and exitBtn()
// leave it open underneath, so testing it earlier would bring up the quit confirmation instead of
// closing the panel on top.
void MainMenu::Back() {
    if (is_open(CarsSelection)) {
        set_open(selectCar, false);
        set_open(CarsSelection, false);
        set_open(MenuPanel, true);
    } else if (is_open(LevelsSelection)) {
        set_open(LevelsSelection, false);
        set_open(CarsSelection, true);
        // SelectLevels() closed this object, and while car 0 is on show update() does not open it
        // again, so it has to happen here.
        set_open(selectCar, true);
    } else if (is_open(SettingPanel)) {
        AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) { a.HideLargePelmarBanner(); });
        set_open(SettingPanel, false);
        set_open(MenuPanel, true);
    } else if (is_open(ExitPanel)) {
        AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) { a.HideLargePelmarBanner(); });
        set_open(ExitPanel, false);
        set_open(MenuPanel, true);
    } else if (is_open(MenuPanel)) {
        set_open(MenuPanel, false);
        set_open(ExitPanel, true);
    }
    play_click();
}

void MainMenu::keep_a_panel_open() {
    for (const auto* panel :
         {&MenuPanel, &ExitPanel, &SettingPanel, &CarsSelection, &LevelsSelection}) {
        if (is_open(*panel)) {
            return;
        }
    }
    set_open(MenuPanel, true);
}

void MainMenu::VolumeController() {
    if (volumeAudio && volumeSlider) {
        volumeAudio->set_volume(volumeSlider->value());
    }
}

void MainMenu::Reward() {}

void MainMenu::MoreGame() {
    open_page(moreGamesUrl);
}
void MainMenu::RateUs() {
    open_page(rateUsUrl);
}
void MainMenu::Privacy() {
    open_page(privacyUrl);
}
void MainMenu::dravikGame() {
    open_page(dravikGameUrl);
}
void MainMenu::mollenGmae() {
    open_page(mollenGameUrl);
}
void MainMenu::sorvane() {
    open_page(sorvaneUrl);
}

// The click sounds even where there is no AppServices to open the page.
void MainMenu::open_page(const std::string& url) {
    if (auto* app = engine().system<AppServices>()) {
        app->open_url(url);
    }
    play_click();
}

void MainMenu::prepare_level_buttons() {
    Store& store = engine().store();
    // A first run creates the key with 0, which leaves level 1 as the one open level.
    if (!store.exists("LevelCompleted")) {
        store.write("LevelCompleted", 0);
    }
    for (std::size_t i = 0; i < LevelButton.size(); ++i) {
        if (LevelButton[i]) {
            // Element i opens once LevelCompleted is at least i. A stored 3 opens elements 0 to 3,
            // which are levels 1 to 4. An unset element is skipped without shifting the others.
            LevelButton[i]->set_interactable(store.read("LevelCompleted") >= static_cast<int>(i));
        }
    }
}

void MainMenu::Levels(int levelsCounter) {
    // Only the shipped levels exist; any other number would open a scene with no layout.
    if (levelsCounter < kFirstLevel || levelsCounter > kLastLevel) {
        log_info("No level " + std::to_string(levelsCounter) + " to open");
        return;
    }
    CurrentLevel = levelsCounter;
    // A shipped level, not the player's own layout played last.
    run_fields::OwnLevel.clear();
    // The level travels in CurrentLevel rather than in the call, so it has to be set before
    // NextLevel() runs.
    invoke("NextLevel", 1.0f);
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) { a.HideBaner(); });
}

void MainMenu::NextLevel() {
    engine().scenes().load(kGameplayScene);
    play_click();
}

void MainMenu::play_click() {
    if (click) {
        click->play();
    }
}

// These names are text, separate from the C++ names: Levels() hands "NextLevel" to invoke, so
// renaming the method alone does not change what is asked for.
KB_REGISTER_COMPONENT(MainMenu) {
    c.op("Play", &MainMenu::Play)
        .op("Setting", &MainMenu::Setting)
        .op("exitBtn", &MainMenu::exitBtn)
        .op("yes", &MainMenu::yes)
        .op("no", &MainMenu::no)
        .op("Back", &MainMenu::Back)
        .op("VolumeController", &MainMenu::VolumeController)
        .op("Reward", &MainMenu::Reward)
        .op("MoreGame", &MainMenu::MoreGame)
        .op("RateUs", &MainMenu::RateUs)
        .op("Privacy", &MainMenu::Privacy)
        .op("dravikGame", &MainMenu::dravikGame)
        .op("mollenGmae", &MainMenu::mollenGmae)
        .op("sorvane", &MainMenu::sorvane)
        .op("CarForword", &MainMenu::CarForword)
        .op("CarBackWord", &MainMenu::CarBackWord)
        .op("buyCarBtn", &MainMenu::buyCarBtn)
        .op("SelectLevels", &MainMenu::SelectLevels)
        .op("watch_video", &MainMenu::watch_video)
        .op("HandleShowResult", &MainMenu::HandleShowResult)
        .op("Levels", &MainMenu::Levels)
        .op("NextLevel", &MainMenu::NextLevel)
        .class_field("CurrentLevel", &MainMenu::CurrentLevel, 0)
        .hidden_class_field("instance", &MainMenu::instance, nullptr)
        .field("MenuPanel", &MainMenu::MenuPanel)
        .field("ExitPanel", &MainMenu::ExitPanel)
        .field("SettingPanel", &MainMenu::SettingPanel)
        .field("CarsSelection", &MainMenu::CarsSelection)
        .field("LevelsSelection", &MainMenu::LevelsSelection)
        .field("buyBtn", &MainMenu::buyBtn)
        .field("selectCar", &MainMenu::selectCar)
        .field("SelectButton", &MainMenu::SelectButton)
        .field("CostofcarImage", &MainMenu::CostofcarImage)
        .field("Cars", &MainMenu::Cars)
        .field("carButton", &MainMenu::carButton)
        .field("CarIndex", &MainMenu::CarIndex)
        .field("carmoney", &MainMenu::carmoney)
        .field("isLoading", &MainMenu::isLoading)
        .field("loadingTimer", &MainMenu::loadingTimer)
        .field("loop", &MainMenu::loop)
        .field("moreGamesUrl", &MainMenu::moreGamesUrl)
        .field("rateUsUrl", &MainMenu::rateUsUrl)
        .field("privacyUrl", &MainMenu::privacyUrl)
        .field("dravikGameUrl", &MainMenu::dravikGameUrl)
        .field("mollenGameUrl", &MainMenu::mollenGameUrl)
        .field("sorvaneUrl", &MainMenu::sorvaneUrl);
}

}  // namespace kb
