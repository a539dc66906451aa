// Frames while the disk is slow: every sync of the progress file waits 300 ms, as on a busy or
// failing disk. With the writer thread a frame that saves (a finish, a purchase of four
// values) costs what handing the change over costs; with synchronous writes it waits for the
// sync. Also the writes a second each way, back to back on the same slow disk.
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

#include "bench_table.h"
#include "engine/store/store.h"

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
    for (int i = 0; i < 64; ++i) {
        store->write("Level" + std::to_string(i) + "Stars", i % 4);
    }
    if (writer) {
        store->flush(60000);
    }
    g_slow = true;
    return store;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct FrameRun {
    double worst_ms = 0;
    double mean_ms = 0;
    int frames = 0;
    int saving_frames = 0;
};

// `frames` frames paced at 60 a second: a finish (cash and stars) every 10th frame and the
// purchase of a car (four values in one transaction) every 30th. A frame's time is its own
// work, the saves and a little game work, without the pacing's sleep.
FrameRun run_frames(kb::Store& store, int frames) {
    FrameRun run;
    double total = 0;
    int cash = 1000;
    const auto slot = std::chrono::microseconds(16667);
    auto next = Clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        if (frame % 30 == 29) {
            cash -= 250;
            store.write_all(
                {{"Cash", cash}, {"Car3Owned", 1}, {"SelectedCar", 3}, {"Purchases", frame}});
            ++run.saving_frames;
        } else if (frame % 10 == 9) {
            cash += 100;
            store.write_all({{"Cash", cash}, {"Level" + std::to_string(frame % 50) + "Stars", 3}});
            ++run.saving_frames;
        }
        benchmark::DoNotOptimize(store.read("Cash"));
        const double ms = ms_since(start);
        run.worst_ms = std::max(run.worst_ms, ms);
        total += ms;
        next += slot;
        std::this_thread::sleep_until(next);
    }
    run.frames = frames;
    run.mean_ms = total / frames;
    return run;
}

// Writes `count` values back to back and waits until they are on disk; writes a second.
double write_rate(kb::Store& store, int count, bool writer) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        store.write("Cash", 5000 + i);
    }
    if (writer && !store.flush(120000)) {
        std::fprintf(stderr, "save_stall_bench: the writer did not finish\n");
        return 0;
    }
    return count / (ms_since(start) / 1000.0);
}

}  // namespace

int main() {
    register_slow_vfs();
    TempDir dir;

    FrameRun threaded;
    double threaded_rate = 0;
    int threaded_syncs = 0;
    {
        std::unique_ptr<kb::Store> store = open_slow(dir.path() / "threaded.sqlite", true);
        g_syncs = 0;
        threaded = run_frames(*store, 120);
        store->flush(120000);
        threaded_syncs = g_syncs;
        threaded_rate = write_rate(*store, 40, true);
        store->stop_writer();
        g_slow = false;
        if (store->read("Cash") != 5039 || store->has_pending()) {
            std::fprintf(stderr, "save_stall_bench: the writer lost a change\n");
            return 1;
        }
    }
    FrameRun synchronous;
    double synchronous_rate = 0;
    {
        std::unique_ptr<kb::Store> store = open_slow(dir.path() / "synchronous.sqlite", false);
        synchronous = run_frames(*store, 30);  // three saving frames: about a second of syncs
        synchronous_rate = write_rate(*store, 5, false);
        g_slow = false;
    }

    std::printf("With each sync delayed %d ms:\n", kSyncDelayMs);
    std::printf("  writer thread: %d frames (%d saving), worst %.3f ms, mean %.4f ms; %d syncs\n",
                threaded.frames, threaded.saving_frames, threaded.worst_ms, threaded.mean_ms,
                threaded_syncs);
    std::printf("  synchronous:   %d frames (%d saving), worst %.1f ms, mean %.2f ms\n",
                synchronous.frames, synchronous.saving_frames, synchronous.worst_ms,
                synchronous.mean_ms);
    std::printf("  writes a second to disk: writer %.1f, synchronous %.2f\n", threaded_rate,
                synchronous_rate);
    kb::bench::table_row("worst frame while saving, 300 ms syncs (writer thread)",
                         threaded.worst_ms, "ms", "synchronous writes", synchronous.worst_ms,
                         "under 20 ms");
    kb::bench::table_row("writes reaching a 300 ms-sync disk, a second (writer thread)",
                         threaded_rate, "/s", "synchronous writes", synchronous_rate,
                         "more than synchronous");
    return 0;
}
