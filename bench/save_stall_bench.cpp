// Frames while the disk is slow: every sync of the saved progress waits 300 ms, as on a busy
// or failing disk. The game's own loop runs a player buying and choosing a car and finishing
// level 1: with the writer thread a frame that saves costs what handing the change over costs;
// with synchronous writes it waits for the syncs. Also the writes a second each way, back to
// back on the same slow disk.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/script/script.h"
#include "app/script/script_commands.h"
#include "app/script/script_runner.h"
#include "bench_table.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/services.h"
#include "engine/store/progress_file.h"
#include "engine/store/store.h"
#include "scenes/scene_list.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSyncDelayMs = 300;
constexpr const char* kSlowVfs = "kerbside-bench-slow-sync";

// While on, every sync of a file waits kSyncDelayMs before it is made.
std::atomic<bool> g_slow{false};
std::atomic<int> g_syncs{0};

// The slow layer: the real layer's files, whose sync goes through slow_sync first. Each kind
// of file the real layer makes keeps its own methods, copied with only the sync replaced.
sqlite3_vfs g_vfs{};
std::mutex g_methods_mutex;
std::map<const sqlite3_io_methods*, std::pair<sqlite3_io_methods, int (*)(sqlite3_file*, int)>>
    g_methods;

int slow_sync(sqlite3_file* file, int flags) {
    int (*real_sync)(sqlite3_file*, int) = nullptr;
    {
        std::lock_guard lock(g_methods_mutex);
        for (const auto& [real, copy] : g_methods) {
            if (&copy.first == file->pMethods) {
                real_sync = copy.second;
            }
        }
    }
    if (g_slow) {
        ++g_syncs;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSyncDelayMs));
    }
    return real_sync(file, flags);
}

int slow_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
    auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = real->xOpen(real, name, file, flags, out);
    if (rc != SQLITE_OK || file->pMethods == nullptr) {
        return rc;
    }
    std::lock_guard lock(g_methods_mutex);
    auto it = g_methods.find(file->pMethods);
    if (it == g_methods.end()) {
        sqlite3_io_methods copy = *file->pMethods;
        copy.xSync = slow_sync;
        it = g_methods.emplace(file->pMethods, std::pair{copy, file->pMethods->xSync}).first;
    }
    file->pMethods = &it->second.first;
    return rc;
}

void register_slow_vfs() {
    sqlite3_initialize();
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    g_vfs = *real;
    g_vfs.zName = kSlowVfs;
    g_vfs.pAppData = real;
    g_vfs.xOpen = slow_open;
    g_vfs.pNext = nullptr;
    sqlite3_vfs_register(&g_vfs, 0);
}

// A folder of its own, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("kerbside-save-stall-bench-" +
                                             std::to_string(random()) + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A store on the slow disk, as the game keeps it: failed writes kept, the writer on or off.
std::unique_ptr<kb::Store> open_slow(const fs::path& file, bool writer) {
    g_slow = false;  // opening is not what is measured
    std::unique_ptr<kb::Store> store = kb::Store::open(file, kSlowVfs);
    store->set_keep_failed_writes(true);
    if (writer) {
        store->start_writer();
    }
    g_slow = true;
    return store;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The player's way through the game, as a script: to the menu, buy the second car with
// exactly its price (cash and the car in one transaction; on a save where it is bought
// already, no purchase) and choose it (the four car keys), play level 1 to the finish (its
// reward, stars and time in one transaction), then on to the next level.
std::string player_script(bool buy) {
    std::string s = "frames 10\nset store cash " + std::string(buy ? "10000" : "0") +
                    "\nload 1\nframes 30\npress Play\nframes 30\npress CarForword\nframes 1\n";
    if (buy) {
        s += "press buyCarBtn\nframes 30\n";
    }
    s += "expect store buy2 1\npress SelectLevels\nframes 30\nexpect store car2 1\n"
         "press Levels1\nwait 1.2\nexpect scene 2\nframes 30\n";
    // Down the lane, coast, then brake to a stop in the bay and hold still there.
    s += "drive car2 600\nwait 3\ndrive car2 0\nwait 1\ndrive car2 0 5000\nwait 6\n"
         "expect active CompletePanel true\nexpect store cash 500\n"
         "press CurrentSceneLevels\nwait 1.5\nexpect scene 2\n";
    return s;
}

struct FrameRun {
    double worst_ms = 0;         // of every frame
    double worst_saving_ms = 0;  // of the frames that wrote to the store
    double mean_ms = 0;
    double start_ms = 0;  // opening the save (first start: making it) and the first frame
    int frames = 0;
    int saving_frames = 0;
    int syncs = 0;
    bool passed = false;
};

// The game as `kerbside --headless --script` runs it, on a save in `dir` whose every sync
// waits kSyncDelayMs, with the writer thread or with synchronous writes; each frame is paced
// to 60 a second as a window holds it. A frame's time is the script's step and the engine's
// frame, without the pacing's sleep.
FrameRun run_game(const fs::path& dir, bool writer, bool buy) {
    FrameRun run;
    g_slow = true;
    g_syncs = 0;
    const auto opened = Clock::now();
    kb::OpenedProgress progress = kb::open_progress(dir, kSlowVfs);
    std::shared_ptr<kb::Store> store = progress.store;
    store->set_keep_failed_writes(true);
    if (writer) {
        store->start_writer();
        store->set_commit_wait_ms(kb::Store::kFrameCommitWaitMs);  // as the game does
    }
    {
        kb::Engine engine;
        engine.set_store(store);
        kb::install_services(engine, kb::ServiceOptions{true, true, dir});
        kb::register_scenes(engine);
        engine.scenes().load_now(0);
        kb::Script script;
        if (const auto error =
                kb::parse_script(player_script(buy), kb::script_commands(), script)) {
            std::fprintf(stderr, "save_stall_bench: script line %d: %s\n", error->line,
                         error->message.c_str());
            return run;
        }
        kb::ScriptRunner runner(engine, std::move(script), "save_stall_bench");
        double total = 0;
        const auto slot = std::chrono::microseconds(16667);
        auto next = Clock::now();
        while (!engine.quit_requested()) {
            const auto start = Clock::now();
            const std::uint64_t writes = store->write_count();
            runner.before_frame();
            if (runner.finished() || runner.failed()) {
                break;
            }
            engine.step(1.0f / 60.0f);
            const double ms = ms_since(start);
            if (run.frames == 0) {
                run.start_ms = ms_since(opened);
            }
            ++run.frames;
            total += ms;
            run.worst_ms = std::max(run.worst_ms, ms);
            if (store->write_count() != writes) {
                ++run.saving_frames;
                run.worst_saving_ms = std::max(run.worst_saving_ms, ms);
            }
            next += slot;
            std::this_thread::sleep_until(next);
        }
        runner.loop_ended();
        if (runner.failed()) {
            std::fprintf(stderr, "save_stall_bench: %s\n", runner.failure().c_str());
        }
        run.passed = runner.finished() && !runner.failed();
        run.mean_ms = run.frames > 0 ? total / run.frames : 0;
    }
    if (!kb::save_before_quit(*store, 60000).empty() || store->has_pending()) {
        std::fprintf(stderr, "save_stall_bench: the game's changes were not all saved\n");
        run.passed = false;
    }
    run.syncs = g_syncs;
    g_slow = false;
    return run;
}

// Writes `count` values back to back and waits until they are on disk; writes a second.
double write_rate(kb::Store& store, int count, bool writer) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        store.write("cash", 5000 + i);
    }
    if (writer && !store.flush(120000)) {
        std::fprintf(stderr, "save_stall_bench: the writer did not finish\n");
        return 0;
    }
    return count / (ms_since(start) / 1000.0);
}

}  // namespace

int main() {
    kb::Log::get().set_console_level(kb::LogLevel::Error);
    if (!kb::find_asset_dir()) {
        std::fprintf(stderr, "save_stall_bench: %s\n", kb::missing_assets_message().c_str());
        return 1;
    }
    register_slow_vfs();
    TempDir dir;

    // The game, both ways, each on a new save (its first start) and then on that save again.
    const FrameRun threaded = run_game(dir.path() / "threaded", true, true);
    const FrameRun threaded_again = run_game(dir.path() / "threaded", true, false);
    const FrameRun synchronous = run_game(dir.path() / "synchronous", false, true);
    const FrameRun synchronous_again = run_game(dir.path() / "synchronous", false, false);
    if (!threaded.passed || !threaded_again.passed || !synchronous.passed ||
        !synchronous_again.passed) {
        std::fprintf(stderr, "save_stall_bench: the player's script did not pass\n");
        return 1;
    }
    const double threaded_worst = std::max(threaded.worst_ms, threaded_again.worst_ms);
    const double synchronous_worst = std::max(synchronous.worst_ms, synchronous_again.worst_ms);

    double threaded_rate = 0;
    {
        std::unique_ptr<kb::Store> store = open_slow(dir.path() / "rate-threaded.sqlite", true);
        threaded_rate = write_rate(*store, 40, true);
        store->stop_writer();
        g_slow = false;
        if (store->read("cash") != 5039 || store->has_pending()) {
            std::fprintf(stderr, "save_stall_bench: the writer lost a change\n");
            return 1;
        }
    }
    double synchronous_rate = 0;
    {
        std::unique_ptr<kb::Store> store = open_slow(dir.path() / "rate-synchronous.sqlite", false);
        synchronous_rate = write_rate(*store, 5, false);
        g_slow = false;
    }

    std::printf(
        "With each sync delayed %d ms, buying and choosing a car, then finishing level 1"
        " (the first start makes the save and buys it, the next one chooses it):\n",
        kSyncDelayMs);
    const auto line = [](const char* name, const FrameRun& r) {
        std::printf(
            "  %s %d frames (%d saving): worst %.2f ms, worst saving %.2f ms, mean %.3f ms; "
            "start to first frame %.0f ms; %d syncs\n",
            name, r.frames, r.saving_frames, r.worst_ms, r.worst_saving_ms, r.mean_ms, r.start_ms,
            r.syncs);
    };
    line("writer thread, first start:", threaded);
    line("writer thread, next start: ", threaded_again);
    line("synchronous, first start:  ", synchronous);
    line("synchronous, next start:   ", synchronous_again);
    std::printf("  writes a second to disk: writer %.1f, synchronous %.2f\n", threaded_rate,
                synchronous_rate);
    kb::bench::table_row("worst frame, car bought and level 1 finished, 300 ms syncs (writer)",
                         threaded_worst, "ms", "synchronous writes", synchronous_worst,
                         "under 20 ms");
    kb::bench::table_row("start to first frame, 300 ms syncs (writer, save made before)",
                         threaded_again.start_ms, "ms", "synchronous writes",
                         synchronous_again.start_ms, "-");
    kb::bench::table_row("writes reaching a 300 ms-sync disk, a second (writer thread)",
                         threaded_rate, "/s", "synchronous writes", synchronous_rate,
                         "more than synchronous");
    return 0;
}
