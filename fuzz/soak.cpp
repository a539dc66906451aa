// A long run of the gameplay scene under random input, for memory growth and sanitizer
// reports: random keys, touches, back presses and focus losses, a random level reloaded now
// and then, saved progress in a real folder. Prints the resident memory over time.
//
//   kerbside_soak MINUTES [SEED]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/services.h"
#include "engine/store/data_folder_lock.h"
#include "engine/store/progress_file.h"
#include "engine/store/store.h"
#include "front_end/main_menu.h"
#include "scenes/scene_list.h"

namespace {

constexpr int kGameplayScene = 2;
constexpr float kFrame = 1.0f / 60.0f;

// Resident memory of this process in megabytes, from /proc.
double rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

const char* const kKeys[] = {"Up", "Down", "Left", "Right", "W", "A", "S", "D", "R", "C", "Q", "E"};

class RandomPlayer {
  public:
    explicit RandomPlayer(unsigned seed) : random_(seed) {}

    // One frame's worth of random input.
    void play(kb::Engine& engine) {
        kb::Input* input = engine.system<kb::Input>();
        if (input == nullptr) {
            return;
        }
        if (chance(0.08)) {
            const char* key = kKeys[pick(std::size(kKeys))];
            input->push_key(key, chance(0.5));
        }
        if (touching_) {
            position_ += kb::Vec2(spread(20.0f), spread(20.0f));
            input->push_touch_move(0, position_);
            if (chance(0.1)) {
                input->push_touch_up(0, position_);
                touching_ = false;
            }
        } else if (chance(0.05)) {
            position_ = kb::Vec2(static_cast<float>(pick(1280)), static_cast<float>(pick(720)));
            input->push_touch_down(0, position_);
            touching_ = true;
        }
        if (chance(0.002)) {
            input->push_back();
        }
        if (chance(0.001)) {
            input->push_focus_lost();
        }
    }

    // A level to open: mostly the first few, sometimes any, sometimes one past the end.
    int level() { return chance(0.1) ? 51 : 1 + static_cast<int>(pick(50)); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    float spread(float size) { return std::uniform_real_distribution<float>(-size, size)(random_); }

  private:
    std::mt19937 random_;
    bool touching_ = false;
    kb::Vec2 position_{0.0f};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kerbside_soak MINUTES [SEED]\n");
        return 2;
    }
    const double minutes = std::strtod(argv[1], nullptr);
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
    const auto data_dir =
        std::filesystem::temp_directory_path() / ("kerbside-soak-" + std::to_string(::getpid()));
    kb::Log::get().set_console_level(kb::LogLevel::Error);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double, std::ratio<60>>(minutes);
    auto next_report = start;
    RandomPlayer player(seed);
    long frames = 0;
    int loads = 0;
    double first_minute_rss = 0.0;
    double last_rss = 0.0;
    std::printf("soak: %.1f minutes, seed %u\n", minutes, seed);
    while (Clock::now() < end) {
        // A fresh game whenever the last one quit (a random press can reach a quit button).
        kb::DataFolderLock lock(data_dir);
        if (!lock.held()) {
            std::fprintf(stderr, "soak: %s\n", lock.error().c_str());
            return 1;
        }
        auto store = kb::open_progress(data_dir).store;
        store->set_keep_failed_writes(true);
        store->write("car1", 1);
        kb::Engine engine;
        engine.set_store(store);
        kb::install_services(engine, kb::ServiceOptions{true, true, data_dir, false});
        kb::register_scenes(engine);
        kb::MainMenu::CurrentLevel = player.level();
        engine.scenes().load_now(kGameplayScene);
        long frames_in_scene = 0;
        while (!engine.quit_requested() && Clock::now() < end) {
            player.play(engine);
            engine.step(kFrame);
            ++frames;
            ++frames_in_scene;
            // Back to driving when a press opened another scene, and a new level now and then.
            const bool elsewhere = engine.scenes().current_index() != kGameplayScene;
            if ((elsewhere && frames_in_scene > 120) || frames_in_scene > 60 * 90) {
                kb::MainMenu::CurrentLevel = player.level();
                engine.scenes().load(kGameplayScene);
                frames_in_scene = 0;
                ++loads;
            }
            const auto now = Clock::now();
            if (now >= next_report) {
                last_rss = rss_mb();
                const double seconds = std::chrono::duration<double>(now - start).count();
                if (seconds <= 60.0) {
                    first_minute_rss = last_rss;
                }
                std::printf("soak: %7.0f s  %9ld frames  %5d loads  scene %-10s RSS %.1f MB\n",
                            seconds, frames, loads, engine.scenes().current_name().c_str(),
                            last_rss);
                std::fflush(stdout);
                next_report = now + std::chrono::seconds(10);
            }
        }
        last_rss = rss_mb();  // with the game still open
    }
    std::printf(
        "soak: done, %ld frames, %d loads; RSS %.1f MB after the first minute, %.1f MB "
        "at the end (%+.1f %%)\n",
        frames, loads, first_minute_rss, last_rss,
        first_minute_rss > 0.0 ? 100.0 * (last_rss - first_minute_rss) / first_minute_rss : 0.0);
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
    return 0;
}
