// Reading saved progress is answered from the copy of the values the store keeps in memory
// (a hash map), so it should cost about what a lookup in such a map costs, and far less than
// asking SQLite for the value (a prepared SELECT on the same kind of file, measured here too);
// saving should cost no more than the one synced SQLite commit it has to make.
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

// One value read back from SQLite itself: a prepared SELECT on a progress-like table of the
// same keys, as a store without its memory copy would have to do.
void BM_RawSqliteSelect(benchmark::State& state) {
    TempDir dir;
    const std::string file = (dir.path() / "raw.db").string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kKeyCount; ++i) {
        const std::string sql =
            "INSERT INTO prefs VALUES('" + filler_key(i) + "', " + std::to_string(i) + ")";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "INSERT INTO prefs VALUES('Cash', 1500); COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v3(db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                       &select, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(select, 1, kKey.data(), static_cast<int>(kKey.size()), SQLITE_STATIC);
        if (sqlite3_step(select) != SQLITE_ROW) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSelect);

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
        kb::bench::table_row("store read (from its in-memory copy)", read->seconds * 1e9, "ns",
                             "a lookup in the same kind of hash map", map->seconds * 1e9,
                             "<= 1.5x");
    }
    const auto* select = results.find("BM_RawSqliteSelect");
    if (read != nullptr && select != nullptr) {
        kb::bench::table_row("store read (from its in-memory copy)", read->seconds * 1e9, "ns",
                             "a prepared SQLite SELECT of that key", select->seconds * 1e9, "< 1x");
    }
    const auto* write = results.find("BM_StoreWrite");
    const auto* raw = results.find("BM_RawSqliteUpsert");
    if (write != nullptr && raw != nullptr) {
        kb::bench::table_row("store write (synced commit)", write->seconds * 1e6, "us",
                             "raw SQLite upsert", raw->seconds * 1e6, "about 1x");
    }
    return 0;
}
