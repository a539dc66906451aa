/*
 * Runs one visit to the gameplay scene: shows the chosen level and car, then handles the finish, a
 * failure, the pause and the panel buttons. A finish is recorded first; LevelCompleted then works
 * out reward and bests, writes them to the store and opens the panel, at once or from a later
 * update if the write is not yet on disk. What must outlast a scene load, such as the current
 * level, the failure count and the demo flag, lives in run_fields. A proving drive saves no finish
 * and skips the ads at its end.
 */
#include "level_play/game_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game_state/cash.h"
#include "game_state/run_fields.h"
#include "level_play/instant_replay.h"
#include "level_play/park_stars.h"
#include "level_play/rewards.h"

namespace kb {

Ref<GameManager> GameManager::instance;
// These are references, not copies: setting GameManager::demo sets run_fields::demo, which
// CheckObstacles reads.
bool& GameManager::isNext = run_fields::isNext;
int& GameManager::failedLevel = run_fields::failedLevel;
int& GameManager::failedRuns = run_fields::failedRuns;
bool& GameManager::demo = run_fields::demo;

namespace {

constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;

// An empty reference is skipped, so a scene may leave a panel or button unset.
void set_active(const Ref<GameObject>& object, bool active) {
    if (object) {
        object->set_active(active);
    }
}

void show_ads() {
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) {
        a.ShowLargePelmarBanner();
        a.PelmarInterstitial_QuorinSimpleVideo();
    });
}

void hide_large_banner() {
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) { a.HideLargePelmarBanner(); });
}

// Leaving to the menu ends a run of failures.
void forget_failures() {
    run_fields::failedRuns = 0;
    run_fields::failedLevel = 0;
}

}  // namespace

void GameManager::awake() {
    // Pause sets the engine's time scale to 0; putting it back here lets a new scene run even if
    // the last one ended paused.
    engine().time().set_time_scale(1.0f);
    set_active(CompletePanel, false);
    set_active(FailedPanel, false);
    set_active(PausePanel, false);
}

void GameManager::start() {
    // An own layout plays in its slot of its own; the shipped level chosen last stays chosen.
    const bool own = !run_fields::OwnLevel.empty() && OwnLayout;
    if (own) {
        set_active(OwnLayout, true);
    }
    // Levels counts from 0, so level 7 is Levels[6]. A number outside 1 to 50, or past the end of
    // the list, switches no level on.
    for (int n = 1; n <= 50 && !own; ++n) {
        if (run_fields::CurrentLevel == n && n <= static_cast<int>(Levels.size())) {
            set_active(Levels[n - 1], true);
        }
    }
    isNext = false;
    Store& store = engine().store();
    const char* keys[4] = {"car1", "car2", "car3", "car4"};
    // Each key at 1 shows its own car and hides the others, so the last such key wins: with car2
    // and car4 both at 1, only Cars[3] stays shown. With none at 1 the cars stay as the scene has
    // them.
    for (int i = 0; i < 4; ++i) {
        if (store.read(keys[i]) == 1) {
            for (int j = 0; j < static_cast<int>(Cars.size()); ++j) {
                set_active(Cars[j], j == i);
            }
        }
    }
}

// Must run before LevelCompleted, which saves and shows these values. With 0 stars no best is
// saved and no result lines are shown.
void GameManager::record_finish(const ParkResult& result, int stars, float par_s) {
    finish_ = result;
    finish_stars_ = stars;
    finish_par_ = par_s;
}

void GameManager::update() {
    // Opens the panels LevelCompleted had to put off. The check is made again on each update, so
    // nothing blocks while the write is on its way.
    while (panels_owed_ > 0 && finish_ready()) {
        --panels_owed_;
        open_complete_panel();
    }
}

void GameManager::pay_finish() {
    // The reward, the best stars and the best time go to the store in one write: all of them
    // or, when the store refuses, none.
    // An own layout earns no reward and keeps its best under keys of its own id.
    Store& store = engine().store();
    const std::string own = run_fields::OwnLevel;
    // An own layout counts as level 0, which fails the 1 to 50 test below, so its keys can come
    // only from its id.
    const int level = own.empty() ? run_fields::CurrentLevel : 0;
    std::vector<std::pair<std::string, int>> writes;
    const auto reward = own.empty() ? level_reward(level) : std::nullopt;
    if (reward) {
        writes.emplace_back("cash", saturating_add(store.read("cash"), reward->credit));
    }
    int best_stars = 0;
    int best_ms = 0;
    if ((level >= 1 && level <= 50) || !own.empty()) {
        const std::string stars_at = own.empty() ? stars_key(level) : own_stars_key(own);
        const std::string ms_at = own.empty() ? best_ms_key(level) : own_best_ms_key(own);
        best_stars = store.read(stars_at);
        best_ms = store.read(ms_at);
        if (finish_stars_ > 0) {
            // Seconds become whole milliseconds, rounded: 12.3456 s gives 12346. The cap of 2.0e9
            // keeps the cast within a 32-bit int, and the floor of 1 keeps a real time apart from
            // 0, which means no best yet.
            const double ms = std::min(finish_.seconds * 1000.0, 2.0e9);
            const int time_ms = std::max(1, static_cast<int>(ms + 0.5));
            // Stars and time are judged apart: 2 stars in 20 s, against a best of 3 stars and 25
            // s, keeps the 3 stars and saves the 20 s.
            if (finish_stars_ > best_stars) {
                best_stars = finish_stars_;
                writes.emplace_back(stars_at, best_stars);
            }
            if (best_ms <= 0 || time_ms < best_ms) {
                best_ms = time_ms;
                writes.emplace_back(ms_at, best_ms);
            }
        }
    }
    // A proving drive works out the same figures for the panel but writes none of them.
    if (!writes.empty() && !run_fields::ProvingDrive) {
        store.write_all(writes);
    }
    if (reward) {
        totaltext = reward->shown;
    }
    saved_level_ = level;
    saved_best_stars_ = best_stars;
    saved_best_ms_ = best_ms;
    // Read after write_all, so that the count takes that write in; finish_ready waits for this
    // number.
    finish_write_ = store.write_count();
    finish_saved_ = true;
    // Gives each finish its own full timeout.
    waiting_ = false;
    log_info(own.empty() ? "Level " + std::to_string(level) + " finished"
                         : "Own layout " + own + " finished");
    // A finish ends a run of failures.
    run_fields::failedRuns = 0;
}

// Tells whether the panel may open: no finish is saved, its write is committed, the store has
// something pending, or the timeout has run out. The steady clock is not touched by the game's
// time scale, so a pause does not stretch the wait. With a timeout of 2000 ms, a call 1500 ms
// after the first waiting one gives false and one at 2000 ms gives true.
bool GameManager::finish_ready() {
    if (!finish_saved_) {
        return true;
    }
    Store& store = engine().store();
    if (store.committed(finish_write_) || store.has_pending()) {
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!waiting_) {
        waiting_ = true;
        wait_start_ = now;
    }
    if (now - wait_start_ < std::chrono::milliseconds(store.busy_timeout_ms())) {
        return false;
    }
    // The panel opens even though the write is late, so a slow disk cannot hold it back for good.
    // The start of the wait is kept, so later calls for this finish pass too.
    store.report_overdue(finish_write_);
    return true;
}

void GameManager::LevelCompleted() {
    // Must come first: finish_ready and the panel both use what it stores.
    pay_finish();
    // The reward is shown only once its write is on disk, so that a kill cannot take back
    // what the player has seen.
    if (panels_owed_ == 0 && finish_ready()) {
        open_complete_panel();
    } else {
        ++panels_owed_;
    }
}

void GameManager::open_complete_panel() {
    // The first moment the player sees the reward and the stars: the save is on disk by now
    // (or the save notice says why not).
    const std::string own = run_fields::OwnLevel;
    log_info(own.empty() ? "Level " + std::to_string(saved_level_) + " reward shown"
                         : "Own layout " + own + " reward shown");
    const InstantReplay* replay = engine().find_first<InstantReplay>();
    set_active(replayButton, replay != nullptr && replay->can_play());
    set_active(CompletePanel, true);
    if (!run_fields::ProvingDrive) {
        show_ads();
    }
    if (rewardedText) {
        rewardedText->set_text(std::to_string(totaltext));
    }
    // The total is read from the store, so after a proving drive it does not include the reward
    // shown beside it.
    if (totalscoretext) {
        totalscoretext->set_text(std::to_string(engine().store().read("cash")));
    }
    show_finish(saved_best_stars_, saved_best_ms_);
}

// The bests passed in already take this finish into account, so a new record shows as the best at
// once. Without stars both texts are emptied.
void GameManager::show_finish(int best_stars, int best_ms) {
    if (starsText) {
        starsText->set_text(finish_stars_ > 0 ? star_text(finish_stars_) : std::string());
    }
    if (!finishDetails) {
        return;
    }
    if (finish_stars_ <= 0) {
        finishDetails->set_text({});
        return;
    }
    char line[256];
    // The par is cut to whole seconds, so 45.8 shows as 45, and is left out when it is 0 or less.
    const std::string par =
        finish_par_ > 0.0f ? " (par " + std::to_string(static_cast<int>(finish_par_)) + " s)" : "";
    // A line too long for the buffer is cut, not written past its end. The offsets lose their
    // sign, so -0.12 m shows as 0.12, and a best of 12346 ms shows as 12.3 s.
    std::snprintf(line, sizeof line,
                  "Time %.1f s%s\nOff centre %.2f m across, %.2f m along, %.1f\u00b0\nBest %s  "
                  "%.1f s",
                  finish_.seconds, par.c_str(), std::fabs(finish_.across), std::fabs(finish_.along),
                  finish_.angle, star_text(best_stars).c_str(), best_ms / 1000.0);
    finishDetails->set_text(line);
}

void GameManager::LevelFailed() {
    // CheckObstacles fills in touched at the first contact, 2 s or more before its fail step calls
    // this.
    if (failedTitle) {
        failedTitle->set_text(touched.empty() ? "You hit something" : "You touched " + touched);
    }
    // One failed visit counts once, however many contacts it had.
    if (!failure_counted_) {
        failure_counted_ = true;
        // The count belongs to one level: two failures on level 4 and then one on level 5 give 1,
        // not 3.
        if (run_fields::failedLevel != run_fields::CurrentLevel) {
            run_fields::failedLevel = run_fields::CurrentLevel;
            run_fields::failedRuns = 0;
        }
        run_fields::failedRuns = saturating_add(run_fields::failedRuns, 1);
    }
    // Enough failures are not sufficient: without startDemo the button would do nothing, as ShowMe
    // returns at once.
    set_active(showMeButton,
               run_fields::failedRuns >= kShowMeAfter && static_cast<bool>(run_fields::startDemo));
    set_active(FailedPanel, true);
    if (!run_fields::ProvingDrive) {
        show_ads();
        AdsCheck();
    }
    engine().time().set_time_scale(1.0f);
}

void GameManager::AdsCheck() {
    Store& store = engine().store();
    store.write("Ads", saturating_add(store.read("Ads"), 1));
    // The stored count goes 1, 2, then 3, which is put back to 0 in the same call.
    if (store.read("Ads") == 3) {
        store.write("Ads", 0);
    }
}

void GameManager::NextLevels() {
    engine().scenes().load(kGameplayScene);
}

void GameManager::Pause() {
    set_active(PausePanel, true);
    show_ads();
    // Stops game time. Resume, Retry, mainMenu and LoadLevels each set it back to 1, and a new way
    // out of the pause must do so too.
    engine().time().set_time_scale(0.0f);
    play_click();
}

void GameManager::Resume() {
    hide_large_banner();
    engine().time().set_time_scale(1.0f);
    set_active(PausePanel, false);
    play_click();
}

void GameManager::Retry() {
    hide_large_banner();
    // The retry is the player's own drive. With the flag left on, CheckObstacles would stop the
    // car at a barrier but never fail the level.
    run_fields::demo = false;
    engine().time().set_time_scale(1.0f);
    engine().scenes().load(kGameplayScene);
    play_click();
}

void GameManager::mainMenu() {
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) {
        a.HideLargePelmarBanner();
        a.HideBaner();
    });
    engine().time().set_time_scale(1.0f);
    // Retry leaves the failure count alone, so it can build up to the offer of a demonstration;
    // going to the menu starts it again from 0.
    forget_failures();
    run_fields::demo = false;
    engine().scenes().load(kMenuScene);
}

void GameManager::LoadLevels() {
    hide_large_banner();
    // Stays true through the load of the menu, until the next gameplay scene's start clears it.
    isNext = true;
    forget_failures();
    run_fields::demo = false;
    Store& store = engine().store();
    const int completed = store.read("LevelCompleted");
    // Back from an own layout, the list opens as it was: nothing was completed in it.
    if (run_fields::OwnLevel.empty() && completed < run_fields::CurrentLevel) {
        // Progress moves by one step and only when it is behind: leaving level 5 with 4 stored
        // gives 5, while with 7 stored nothing is written.
        store.write("LevelCompleted", saturating_add(completed, 1));
    }
    engine().scenes().load(kMenuScene);
    play_click();
}

void GameManager::CurrentSceneLevels() {
    // A second press while the next level is on its way would skip a level and open one
    // more than was played: the first press alone counts.
    if (is_invoking("NextLevels")) {
        return;
    }
    // An own layout has no next level (its panel shows no Next): the press does nothing.
    if (!run_fields::OwnLevel.empty()) {
        return;
    }
    hide_large_banner();
    // The level number goes up now, but the scene loads half a second later; the is_invoking test
    // above covers that gap.
    run_fields::CurrentLevel = saturating_add(run_fields::CurrentLevel, 1);
    Store& store = engine().store();
    const int completed = store.read("LevelCompleted");
    if (completed <= run_fields::CurrentLevel) {
        store.write("LevelCompleted", saturating_add(completed, 1));
    }
    // The name is plain text and must match the one in the is_invoking test, or a second press
    // would count again.
    invoke("NextLevels", 0.5f);
    play_click();
}

void GameManager::Rateus() {
    open_page(rateUsUrl);
    play_click();
}

void GameManager::RateUs() {
    Rateus();
}

void GameManager::Later() {
    set_active(RateUsPanel, false);
    play_click();
}

void GameManager::dravikGame() {
    open_page(dravikGameUrl);
    play_click();
}

void GameManager::mollenGmae() {
    open_page(mollenGameUrl);
    play_click();
}

void GameManager::WatchReplay() {
    InstantReplay* replay = engine().find_first<InstantReplay>();
    // A replay already under way is not started over.
    if (replay == nullptr || replay->playing()) {
        return;
    }
    const LevelComplete* bay = engine().find_first<LevelComplete>();
    GameObject* panel = CompletePanel.get();
    // The callback keeps the Ref and tests it, not the raw pointer, because the panel may be gone
    // by the time the replay ends.
    const bool started = replay->play(bay != nullptr ? &bay->game_object() : nullptr, false,
                                      [panel = CompletePanel]() {
                                          if (panel) {
                                              panel->set_active(true);
                                          }
                                      });
    // The panel is hidden only once the replay has started; if play refuses, it stays up with its
    // buttons.
    if (started && panel != nullptr) {
        hide_large_banner();
        panel->set_active(false);
    }
    play_click();
}

void GameManager::ShowMe() {
    if (!run_fields::startDemo) {
        return;
    }
    play_click();
    AdsPelmarQuorin::ask([](AdsPelmarQuorin& a) {
        a.HideLargePelmarBanner();
        a.HideBaner();
    });
    engine().time().set_time_scale(1.0f);
    // Set before the hook runs, so that whatever it starts already finds the flag on.
    run_fields::demo = true;
    run_fields::startDemo(engine());
}

void GameManager::play_click() {
    if (audioo) {
        audioo->play();
    }
}

void GameManager::open_page(const std::string& url) {
    // Without an AppServices system no page opens, though the callers still play their click.
    if (auto* app = engine().system<AppServices>()) {
        app->open_url(url);
    }
}

// The names are plain text that the compiler does not check against the members, so renaming a
// method leaves its registered name, mollenGmae included, as it was.
KB_REGISTER_COMPONENT(GameManager) {
    c.op("LevelCompleted", &GameManager::LevelCompleted)
        .op("LevelFailed", &GameManager::LevelFailed)
        .op("AdsCheck", &GameManager::AdsCheck)
        .op("NextLevels", &GameManager::NextLevels)
        .op("Pause", &GameManager::Pause)
        .op("Resume", &GameManager::Resume)
        .op("Retry", &GameManager::Retry)
        .op("CurrentSceneLevels", &GameManager::CurrentSceneLevels)
        .op("LoadLevels", &GameManager::LoadLevels)
        .op("mainMenu", &GameManager::mainMenu)
        .op("Rateus", &GameManager::Rateus)
        .op("RateUs", &GameManager::RateUs)
        .op("Later", &GameManager::Later)
        .op("dravikGame", &GameManager::dravikGame)
        .op("mollenGmae", &GameManager::mollenGmae)
        .op("WatchReplay", &GameManager::WatchReplay)
        .op("ShowMe", &GameManager::ShowMe)
        .field("totaltext", &GameManager::totaltext)
        .field("OwnLayout", &GameManager::OwnLayout)
        .field("CompletePanel", &GameManager::CompletePanel)
        .field("FailedPanel", &GameManager::FailedPanel)
        .field("PausePanel", &GameManager::PausePanel)
        .field("RateUsPanel", &GameManager::RateUsPanel)
        .field("rateUsUrl", &GameManager::rateUsUrl)
        .field("dravikGameUrl", &GameManager::dravikGameUrl)
        .field("mollenGameUrl", &GameManager::mollenGameUrl)
        .class_field("isNext", &GameManager::isNext, false)
        .class_field("failedLevel", &GameManager::failedLevel, 0)
        .class_field("failedRuns", &GameManager::failedRuns, 0)
        .class_field("demo", &GameManager::demo, false)
        .hidden_class_field("instance", &GameManager::instance, nullptr);
}

}  // namespace kb
