#include "engine/store/store.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>
#include <utility>

namespace kb {

namespace fs = std::filesystem;

namespace {

// Marks a database file as ours ("KBSV"), so another program's database is never mistaken for
// saved progress and written over.
constexpr int kApplicationId = 0x4B425356;
constexpr int kFormatVersion = 1;
constexpr int kDefaultBusyTimeoutMs = 2000;

[[noreturn]] void fail_open(const fs::path& file, const std::string& why) {
    throw StoreOpenError("Cannot open saved progress file '" + file.string() + "': " + why);
}

// One statement, finalized however the scope is left.
class Query {
  public:
    Query(sqlite3* conn, const char* sql) {
        rc_ = sqlite3_prepare_v2(conn, sql, -1, &stmt_, nullptr);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int step() { return sqlite3_step(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string column_text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

int pragma_int(sqlite3* conn, const fs::path& file, const char* sql) {
    Query query(conn, sql);
    if (!query.ok() || query.step() != SQLITE_ROW) {
        fail_open(file, sqlite3_errmsg(conn));
    }
    return sqlite3_column_int(query.get(), 0);
}

void exec_or_fail(sqlite3* conn, const fs::path& file, const char* sql) {
    if (sqlite3_exec(conn, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(conn);
        if (sqlite3_get_autocommit(conn) == 0) {
            sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        fail_open(file, why);
    }
}

// Decides whether the opened file is saved progress, a brand-new empty file, or something else.
// Only reads: a file that turns out not to be ours must be left exactly as it was.
bool is_fresh_file(sqlite3* conn, const fs::path& file) {
    bool has_objects = false;
    bool has_prefs = false;
    {
        Query objects(conn, "SELECT type, name FROM sqlite_master");
        if (!objects.ok()) {
            fail_open(file, sqlite3_errmsg(conn));
        }
        for (;;) {
            const int rc = objects.step();
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                fail_open(file, sqlite3_errmsg(conn));
            }
            has_objects = true;
            if (column_text(objects.get(), 0) == "table" &&
                column_text(objects.get(), 1) == "prefs") {
                has_prefs = true;
            }
        }
    }
    const int application_id = pragma_int(conn, file, "PRAGMA application_id");
    const int version = pragma_int(conn, file, "PRAGMA user_version");
    if (!has_objects && application_id == 0 && version == 0) {
        return true;
    }
    if (application_id != kApplicationId || !has_prefs) {
        fail_open(file, "it is not a saved progress file");
    }
    if (version != kFormatVersion) {
        fail_open(file,
                  "it was saved in an unknown format (version " + std::to_string(version) + ")");
    }
    return false;
}

std::unordered_map<std::string, int> load_values(sqlite3* conn, const fs::path& file) {
    std::unordered_map<std::string, int> values;
    Query rows(conn, "SELECT key, value FROM prefs");
    if (!rows.ok()) {
        fail_open(file, sqlite3_errmsg(conn));
    }
    for (;;) {
        const int rc = rows.step();
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail_open(file, sqlite3_errmsg(conn));
        }
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
            fail_open(file, "it holds a name that is not text");
        }
        std::string key = column_text(rows.get(), 0);
        const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
        if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            fail_open(file, "the value of '" + key + "' is not a whole number the game can hold");
        }
        values.insert_or_assign(std::move(key), static_cast<int>(value));
    }
    return values;
}

}  // namespace

struct Store::Db {
    sqlite3* conn = nullptr;
    sqlite3_stmt* upsert = nullptr;

    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_close(conn);
    }

    // Connects to `target` (a file name or ":memory:"), checks it holds saved progress (or is
    // empty), sets it up for durable writes and returns every saved value.
    std::unordered_map<std::string, int> connect(const fs::path& shown, const std::string& target,
                                                 bool in_memory) {
        if (sqlite3_open_v2(target.c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            fail_open(shown, conn != nullptr ? sqlite3_errmsg(conn) : "out of memory");
        }
        sqlite3_busy_timeout(conn, kDefaultBusyTimeoutMs);

        const bool fresh = is_fresh_file(conn, shown);
        if (sqlite3_db_readonly(conn, "main") == 1) {
            fail_open(shown, "the file cannot be written");
        }
        if (!in_memory) {
            // Write-ahead logging: a commit appends to the log instead of rewriting pages, and
            // with FULL sync every commit is on disk before the write returns.
            Query mode(conn, "PRAGMA journal_mode=WAL");
            if (!mode.ok() || mode.step() != SQLITE_ROW) {
                fail_open(shown, sqlite3_errmsg(conn));
            }
        }
        exec_or_fail(conn, shown, "PRAGMA synchronous=FULL");
        if (fresh) {
            const std::string create =
                "BEGIN IMMEDIATE;"
                "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL COLLATE BINARY,"
                " value INTEGER NOT NULL);"
                "PRAGMA application_id=" +
                std::to_string(kApplicationId) +
                ";"
                "PRAGMA user_version=" +
                std::to_string(kFormatVersion) +
                ";"
                "COMMIT;";
            exec_or_fail(conn, shown, create.c_str());
        }

        auto values = load_values(conn, shown);
        if (sqlite3_prepare_v3(conn,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2)"
                               " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK) {
            fail_open(shown, sqlite3_errmsg(conn));
        }
        return values;
    }
};

Store::Store(fs::path file, std::unique_ptr<Db> db) : file_(std::move(file)), db_(std::move(db)) {}

Store::~Store() = default;

std::unique_ptr<Store> Store::open(const fs::path& file) {
    if (file.empty()) {
        fail_open(file, "no file name was given");
    }
    std::error_code ec;
    // An absolute name can never be read as one of SQLite's special names (":memory:", "file:").
    const fs::path full = fs::absolute(file, ec);
    if (ec) {
        fail_open(file, ec.message());
    }
    if (fs::is_directory(full, ec)) {
        fail_open(file, "it is a folder");
    }
    const fs::path parent = full.parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) {
            fail_open(file, "cannot create folder '" + parent.string() + "': " + ec.message());
        }
    }
    auto db = std::make_unique<Db>();
    auto values = db->connect(file, full.string(), false);
    std::unique_ptr<Store> store(new Store(file, std::move(db)));
    store->values_ = std::move(values);
    return store;
}

std::unique_ptr<Store> Store::open_in_memory() {
    auto db = std::make_unique<Db>();
    auto values = db->connect(fs::path(), ":memory:", true);
    std::unique_ptr<Store> store(new Store(fs::path(), std::move(db)));
    store->values_ = std::move(values);
    return store;
}

int Store::read(const std::string& key) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : 0;
}

bool Store::exists(const std::string& key) const {
    return values_.contains(key);
}

namespace {

// Runs the prepared upsert once for one key; true when it succeeded.
bool upsert_one(sqlite3_stmt* upsert, const std::string& key, int value) {
    if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    int rc = sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_int(upsert, 2, value);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert);
    }
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return rc == SQLITE_DONE;
}

void roll_back(sqlite3* conn) {
    if (sqlite3_get_autocommit(conn) == 0) {
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace

void Store::write(const std::string& key, int value) {
    // The statement runs in its own transaction, committed (and synced) when the step is done.
    if (!upsert_one(db_->upsert, key, value)) {
        roll_back(db_->conn);
        throw StoreWriteError();
    }
    values_.insert_or_assign(key, value);
}

void Store::write_all(const std::vector<std::pair<std::string, int>>& values) {
    if (sqlite3_exec(db_->conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        roll_back(db_->conn);
        throw StoreWriteError();
    }
    for (const auto& [key, value] : values) {
        if (!upsert_one(db_->upsert, key, value)) {
            roll_back(db_->conn);
            throw StoreWriteError();
        }
    }
    if (sqlite3_exec(db_->conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        roll_back(db_->conn);
        throw StoreWriteError();
    }
    for (const auto& [key, value] : values) {
        values_.insert_or_assign(key, value);
    }
}

void Store::set_busy_timeout_ms(int ms) {
    sqlite3_busy_timeout(db_->conn, ms);
}

}  // namespace kb
