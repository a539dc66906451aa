// Reading saved progress should cost no more than a hash-map lookup; saving should cost no
// more than the one synced SQLite commit it has to make.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <unordered_map>

#include "bench_table.h"
#include "engine/store/store.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for one benchmark, removed when the benchmark ends.
class TempDir {
  public:
    TempDir() {
        std::random_device random;
        path_ = fs::temp_directory_path() /
                ("kerbside-store-bench-" + std::to_string(random()) + std::to_string(random()));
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

// A typical save: a hundred or so named values, one of which is looked up.
constexpr int kKeyCount = 128;
const std::string kKey = "Cash";

std::string filler_key(int i) {
    return "Level" + std::to_string(i) + "Stars";
}

void BM_StoreRead(benchmark::State& state) {
    auto store = kb::Store::open_in_memory();
    for (int i = 0; i < kKeyCount; ++i) {
        store->write(filler_key(i), i);
    }
    store->write(kKey, 1500);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->read(kKey));
    }
}
BENCHMARK(BM_StoreRead);

void BM_UnorderedMapRead(benchmark::State& state) {
    std::unordered_map<std::string, int> values;
    for (int i = 0; i < kKeyCount; ++i) {
        values.emplace(filler_key(i), i);
    }
    values.emplace(kKey, 1500);
    for (auto _ : state) {
        const auto it = values.find(kKey);
        benchmark::DoNotOptimize(it != values.end() ? it->second : 0);
    }
}
BENCHMARK(BM_UnorderedMapRead);

void BM_StoreWrite(benchmark::State& state) {
    TempDir dir;
    auto store = kb::Store::open(dir.path() / "progress.db");
    int value = 0;
    for (auto _ : state) {
        store->write(kKey, ++value);
    }
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

void BM_RawSqliteUpsert(benchmark::State& state) {
    TempDir dir;
    const std::string file = (dir.path() / "raw.db").string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO prefs(key, value) VALUES(?1, ?2)"
                       " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    int value = 0;
    for (auto _ : state) {
        sqlite3_bind_text(upsert, 1, kKey.data(), static_cast<int>(kKey.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, ++value);
        if (sqlite3_step(upsert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteUpsert)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    kb::bench::Collector results;
    kb::bench::run_benchmarks(argc, argv, results);
    const auto* read = results.find("BM_StoreRead");
    const auto* map = results.find("BM_UnorderedMapRead");
    if (read != nullptr && map != nullptr) {
        kb::bench::table_row("store read", read->seconds * 1e9, "ns", "hash-map lookup",
                             map->seconds * 1e9, "<= 1.5x");
    }
    const auto* write = results.find("BM_StoreWrite");
    const auto* raw = results.find("BM_RawSqliteUpsert");
    if (write != nullptr && raw != nullptr) {
        kb::bench::table_row("store write (synced commit)", write->seconds * 1e6, "us",
                             "raw SQLite upsert", raw->seconds * 1e6, "about 1x");
    }
    return 0;
}
