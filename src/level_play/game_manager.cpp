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
#include "level_play/park_stars.h"
#include "level_play/rewards.h"

namespace kb {

Ref<GameManager> GameManager::instance;
bool& GameManager::isNext = run_fields::isNext;

namespace {

constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;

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

}  // namespace

void GameManager::awake() {
    engine().time().set_time_scale(1.0f);
    set_active(CompletePanel, false);
    set_active(FailedPanel, false);
    set_active(PausePanel, false);
}

void GameManager::start() {
    for (int n = 1; n <= 50; ++n) {
        if (run_fields::CurrentLevel == n && n <= static_cast<int>(Levels.size())) {
            set_active(Levels[n - 1], true);
        }
    }
    isNext = false;
    Store& store = engine().store();
    const char* keys[4] = {"car1", "car2", "car3", "car4"};
    for (int i = 0; i < 4; ++i) {
        if (store.read(keys[i]) == 1) {
            for (int j = 0; j < static_cast<int>(Cars.size()); ++j) {
                set_active(Cars[j], j == i);
            }
        }
    }
}

void GameManager::record_finish(const ParkResult& result, int stars, float par_s) {
    finish_ = result;
    finish_stars_ = stars;
    finish_par_ = par_s;
}

void GameManager::update() {
    while (panels_owed_ > 0 && finish_ready()) {
        --panels_owed_;
        open_complete_panel();
    }
}

void GameManager::pay_finish() {
    // The reward, the best stars and the best time go to the store in one write: all of them
    // or, when the store refuses, none.
    Store& store = engine().store();
    const int level = run_fields::CurrentLevel;
    std::vector<std::pair<std::string, int>> writes;
    const auto reward = level_reward(level);
    if (reward) {
        writes.emplace_back("cash", saturating_add(store.read("cash"), reward->credit));
    }
    int best_stars = 0;
    int best_ms = 0;
    if (level >= 1 && level <= 50) {
        best_stars = store.read(stars_key(level));
        best_ms = store.read(best_ms_key(level));
        if (finish_stars_ > 0) {
            const double ms = std::min(finish_.seconds * 1000.0, 2.0e9);
            const int time_ms = std::max(1, static_cast<int>(ms + 0.5));
            if (finish_stars_ > best_stars) {
                best_stars = finish_stars_;
                writes.emplace_back(stars_key(level), best_stars);
            }
            if (best_ms <= 0 || time_ms < best_ms) {
                best_ms = time_ms;
                writes.emplace_back(best_ms_key(level), best_ms);
            }
        }
    }
    if (!writes.empty()) {
        store.write_all(writes);
    }
    if (reward) {
        totaltext = reward->shown;
    }
    saved_level_ = level;
    saved_best_stars_ = best_stars;
    saved_best_ms_ = best_ms;
    finish_write_ = store.write_count();
    finish_saved_ = true;
    waiting_ = false;
    log_info("Level " + std::to_string(level) + " finished");
}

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
    store.report_overdue(finish_write_);
    return true;
}

void GameManager::LevelCompleted() {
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
    log_info("Level " + std::to_string(saved_level_) + " reward shown");
    set_active(CompletePanel, true);
    show_ads();
    if (rewardedText) {
        rewardedText->set_text(std::to_string(totaltext));
    }
    if (totalscoretext) {
        totalscoretext->set_text(std::to_string(engine().store().read("cash")));
    }
    show_finish(saved_best_stars_, saved_best_ms_);
}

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
    const std::string par =
        finish_par_ > 0.0f ? " (par " + std::to_string(static_cast<int>(finish_par_)) + " s)" : "";
    std::snprintf(line, sizeof line,
                  "Time %.1f s%s\nOff centre %.2f m across, %.2f m along, %.1f\u00b0\nBest %s  "
                  "%.1f s",
                  finish_.seconds, par.c_str(), std::fabs(finish_.across), std::fabs(finish_.along),
                  finish_.angle, star_text(best_stars).c_str(), best_ms / 1000.0);
    finishDetails->set_text(line);
}

void GameManager::LevelFailed() {
    if (failedTitle) {
        failedTitle->set_text(touched.empty() ? "You hit something" : "You touched " + touched);
    }
    set_active(FailedPanel, true);
    show_ads();
    AdsCheck();
    engine().time().set_time_scale(1.0f);
}

void GameManager::AdsCheck() {
    Store& store = engine().store();
    store.write("Ads", saturating_add(store.read("Ads"), 1));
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
    engine().scenes().load(kMenuScene);
}

void GameManager::LoadLevels() {
    hide_large_banner();
    isNext = true;
    Store& store = engine().store();
    const int completed = store.read("LevelCompleted");
    if (completed < run_fields::CurrentLevel) {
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
    hide_large_banner();
    run_fields::CurrentLevel = saturating_add(run_fields::CurrentLevel, 1);
    Store& store = engine().store();
    const int completed = store.read("LevelCompleted");
    if (completed <= run_fields::CurrentLevel) {
        store.write("LevelCompleted", saturating_add(completed, 1));
    }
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

void GameManager::play_click() {
    if (audioo) {
        audioo->play();
    }
}

void GameManager::open_page(const std::string& url) {
    if (auto* app = engine().system<AppServices>()) {
        app->open_url(url);
    }
}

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
        .field("totaltext", &GameManager::totaltext)
        .field("CompletePanel", &GameManager::CompletePanel)
        .field("FailedPanel", &GameManager::FailedPanel)
        .field("PausePanel", &GameManager::PausePanel)
        .field("RateUsPanel", &GameManager::RateUsPanel)
        .field("rateUsUrl", &GameManager::rateUsUrl)
        .field("dravikGameUrl", &GameManager::dravikGameUrl)
        .field("mollenGameUrl", &GameManager::mollenGameUrl)
        .class_field("isNext", &GameManager::isNext, false)
        .hidden_class_field("instance", &GameManager::instance, nullptr);
}

}  // namespace kb
