#pragma once
// The level manager of the gameplay scene: sets up the chosen level and vehicle, pays the
// reward when the finish is reached, opens the failure panel after a crash, and runs the
// pause, result and rate-us panels' buttons.
#include <chrono>
#include <cstdint>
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
    void update() override;

    // The finish bay hands over how the car was parked just before it calls LevelCompleted,
    // which then keeps the level's best stars and time with the reward.
    void record_finish(const ParkResult& result, int stars, float par_s);
    int finish_stars() const { return finish_stars_; }
    // True once the last finish's save is on disk, or refused (the save notice tells the
    // player), or has been waited for as long as the store waits for a busy file (it then
    // counts as refused and the notice shows): the completion panel may show the reward.
    // Never waits; the time waited is counted from the first call that returns false.
    bool finish_ready();

    // Pays the finish (the reward, the best stars and the best time in one write) and opens
    // the completion panel: at once when that write is already on disk, else in the first
    // frame after finish_ready() turns true (frames keep running meanwhile).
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
    void pay_finish();
    void open_complete_panel();

    ParkResult finish_;
    int finish_stars_ = 0;
    float finish_par_ = 0.0f;
    bool failure_counted_ = false;
    // The last paid finish: the level, its best stars and time, and the store's number of
    // its write, which the completion panel waits for.
    int saved_level_ = 0;
    int saved_best_stars_ = 0;
    int saved_best_ms_ = 0;
    std::uint64_t finish_write_ = 0;
    bool finish_saved_ = false;
    // Completion panels owed to LevelCompleted calls whose save is still on its way, and
    // since when (real time: the disk's pace, not the game's) the wait has run.
    int panels_owed_ = 0;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point wait_start_{};
    void open_page(const std::string& url);
};

}  // namespace kb
