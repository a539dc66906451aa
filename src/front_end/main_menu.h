#pragma once
// The menu scene's one component. It decides which of the menu's five panels are open (the
// main menu, the settings, the quit confirmation, the showroom and the level selection),
// runs the back action, the volume slider and the link buttons, sells and selects the cars
// of the showroom (with a rewarded video that pays cash), and starts the chosen level.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class AudioSource;
class Button;
class Slider;
class Store;
class Text;

class MainMenu : public Component {
    KB_COMPONENT(MainMenu)
  public:
    // Cash the showroom's own rewarded video pays when it was watched to the end.
    static constexpr int kVideoReward = 200;
    static constexpr const char* kVideoPlacement = "rewardedVideo";

    static Ref<MainMenu> instance;  // set at wake; nothing reads it
    // The level chosen in the menu (1 to 50); the level manager reads it and its next-level
    // step adds 1. Lives for the whole run, across scene loads.
    static int& CurrentLevel;  // stored in game_state/run_fields.h

    Ref<Slider> volumeSlider;
    Ref<AudioSource> volumeAudio;
    Ref<GameObject> MenuPanel;
    Ref<GameObject> ExitPanel;
    Ref<GameObject> SettingPanel;
    Ref<GameObject> CarsSelection;
    Ref<GameObject> LevelsSelection;
    Ref<GameObject> buyBtn;
    Ref<GameObject> selectCar;
    std::vector<Ref<GameObject>> Cars;       // the four cars on show
    std::vector<Ref<GameObject>> carButton;  // 0: forward arrow, 1: back arrow
    Ref<GameObject> buyButton;               // kept for the scene; nothing reads it
    Ref<GameObject> SelectButton;            // the select button while car 0 is on show
    Ref<GameObject> CostofcarImage;          // the price tag
    std::vector<Ref<Button>> LevelButton;    // element i starts level i + 1
    int CarIndex = 0;                        // the car on show, 0 to 3
    int carmoney = 0;                        // cash left after the last purchase
    Ref<Text> costofcarText;
    Ref<Text> totalScoreText;
    Ref<AudioSource> click;
    float loadingTimer = 4.0f;  // nothing reads it
    bool isLoading = false;     // true once the scene has started; nothing reads it
    bool loop = false;          // nothing reads or writes it

    // Page addresses of the link buttons (settings of the scene).
    std::string moreGamesUrl;  // the maker's developer page
    std::string rateUsUrl;     // this game's store page
    std::string privacyUrl;
    std::string dravikGameUrl;
    std::string mollenGameUrl;
    std::string sorvaneUrl;

    void awake() override;
    void start() override;
    void update() override;  // the showroom's display

    // Panels.
    void Play();
    void Setting();
    void exitBtn();
    void yes();
    void no();
    void Back();
    void VolumeController();
    void Reward();
    // Links.
    void MoreGame();
    void RateUs();
    void Privacy();
    void dravikGame();
    void mollenGmae();
    void sorvane();
    // Showroom.
    void CarForword();
    void CarBackWord();
    void buyCarBtn();
    void SelectLevels();
    void watch_video();
    void HandleShowResult(int result);
    // Level selection.
    void Levels(int levelsCounter);
    void NextLevel();

  private:
    void prepare_level_buttons();
    void show_car(int index);
    void play_click();
    void open_page(const std::string& url);
    // Makes sure the player is never left without a panel to press.
    void keep_a_panel_open();
};

// What a finished, skipped or failed showroom video does: the log lines and, when it was
// watched to the end, 200 more cash. It touches only the store, so it is safe to run after
// the menu scene has gone.
void pay_showroom_video(Store& store, int result);

}  // namespace kb
