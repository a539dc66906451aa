#pragma once
// The level manager of the gameplay scene: sets up the chosen level and vehicle, pays the
// reward when the finish is reached, opens the failure panel after a crash, and runs the
// pause, result and rate-us panels' buttons.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "level_play/level_complete.h"

namespace kb {

class Text;
class AudioSource;

class GameManager : public Component {
    KB_COMPONENT(GameManager)
  public:
    static Ref<GameManager> instance;     // kept for the scene's sake; nothing reads it
    std::vector<Ref<GameObject>> Levels;  // entry k - 1 is the layout of level k
    // The player's own layout, when the scene plays one (run_fields::OwnLevel names it).
    Ref<GameObject> OwnLayout;
    std::vector<Ref<GameObject>> Cars;  // the vehicles of "car1" to "car4"
    Ref<GameObject> InstantiationPoint;
    Ref<GameObject> CompletePanel;
    Ref<GameObject> FailedPanel;
    Ref<GameObject> PausePanel;
    Ref<GameObject> RateUsPanel;
    // True sends the menu straight to its level selection; lives for the whole run.
    static bool& isNext;  // stored in game_state/run_fields.h
    // Failed visits in a row of one level, and the autopilot's "Show me" drive (both in
    // game_state/run_fields.h, where their rules are).
    static int& failedLevel;
    static int& failedRuns;
    static bool& demo;
    static constexpr int kShowMeAfter = 3;  // failures in a row before "Show me" is offered
    int totaltext = 0;                      // the shown reward of the level last completed here
    Ref<Text> totalscoretext;
    Ref<Text> rewardedText;
    // The completion panel's stars and the finish's figures (time, offset, angle, best).
    Ref<Text> starsText;
    // What the car touched first ("a cone"), set by the hazard sensor; the failure panel's
    // title names it.
    std::string touched;
    Ref<Text> failedTitle;
    Ref<GameObject> showMeButton;  // on the failure panel, shown from the third failure on
    Ref<GameObject> replayButton;  // on the completion panel, shown when there is a replay
    Ref<Text> finishDetails;
    Ref<AudioSource> audioo;
    Ref<AudioSource> crash;
    // Store pages opened by the rate-us and other-game buttons.
    std::string rateUsUrl;
    std::string dravikGameUrl;
    std::string mollenGameUrl;

    void awake() override;
    void start() override;

    // The finish bay hands over how the car was parked just before it calls LevelCompleted,
    // which then keeps the level's best stars and time with the reward.
    void record_finish(const ParkResult& result, int stars, float par_s);
    int finish_stars() const { return finish_stars_; }

    void LevelCompleted();
    void LevelFailed();
    void AdsCheck();
    void NextLevels();
    void Pause();
    void Resume();
    void Retry();
    void CurrentSceneLevels();
    void LoadLevels();
    void mainMenu();
    void Rateus();
    void RateUs();
    void Later();
    void dravikGame();
    void mollenGmae();
    // The completion panel's replay of the way into the bay; the panel comes back after it.
    void WatchReplay();
    // The failure panel's offer: the autopilot drives the level once, then it opens again.
    void ShowMe();

  private:
    void play_click();
    void show_finish(int best_stars, int best_ms);

    ParkResult finish_;
    int finish_stars_ = 0;
    float finish_par_ = 0.0f;
    bool failure_counted_ = false;
    void open_page(const std::string& url);
};

}  // namespace kb
