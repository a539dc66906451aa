#include "engine/store/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/store/save_check.h"
#include "engine/store/sqlite_query.h"

namespace kb {

namespace fs = std::filesystem;

using store_detail::fail_open;
using store_detail::kApplicationId;
using store_detail::kFormatVersion;
using store_detail::Query;

namespace {

constexpr int kDefaultBusyTimeoutMs = 2000;

void exec_or_fail(sqlite3* conn, const fs::path& file, const char* sql) {
    if (sqlite3_exec(conn, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(conn);
        if (sqlite3_get_autocommit(conn) == 0) {
            sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        fail_open(file, why);
    }
}

// Why a write failed, in words a player can act on.
std::string write_problem(sqlite3* conn) {
    switch (sqlite3_errcode(conn)) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
            return "the save file cannot be written (read-only)";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program is using the save file";
        case SQLITE_IOERR:
            return "the disk reported an error";
        default:
            return sqlite3_errmsg(conn);
    }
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

    // Connects to `target` (a file name or ":memory:") for writing. `fresh` creates the table
    // of values; otherwise the file has already been checked read-only. Sets it up for
    // durable writes and returns every saved value.
    std::unordered_map<std::string, int> connect(const fs::path& shown, const std::string& target,
                                                 const std::string& vfs, bool fresh,
                                                 bool in_memory) {
        const int flags = SQLITE_OPEN_READWRITE | (fresh ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(target.c_str(), &conn, flags, vfs.empty() ? nullptr : vfs.c_str()) !=
            SQLITE_OK) {
            fail_open(shown, conn != nullptr ? sqlite3_errmsg(conn) : "out of memory");
        }
        sqlite3_busy_timeout(conn, kDefaultBusyTimeoutMs);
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

        auto values = store_detail::load_values(conn, shown);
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

std::unique_ptr<Store> Store::open(const fs::path& file, const std::string& vfs) {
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
    const bool fresh = store_detail::is_new_save(full);
    if (!fresh) {
        // Checked read-only first: a file that is refused is never written, not even by
        // SQLite's own housekeeping.
        store_detail::check_save(file, full, vfs);
    }
    auto db = std::make_unique<Db>();
    auto values = db->connect(file, full.string(), vfs, fresh, false);
    std::unique_ptr<Store> store(new Store(file, std::move(db)));
    store->values_ = std::move(values);
    return store;
}

std::unique_ptr<Store> Store::open_in_memory() {
    auto db = std::make_unique<Db>();
    auto values = db->connect(fs::path(), ":memory:", {}, true, true);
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

bool Store::commit(const std::vector<std::pair<std::string, int>>& values) {
    bool ok = true;
    if (values.size() == 1) {
        // The statement runs in its own transaction, committed (and synced) when it is done.
        ok = upsert_one(db_->upsert, values[0].first, values[0].second);
    } else {
        ok = sqlite3_exec(db_->conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < values.size(); ++i) {
            ok = upsert_one(db_->upsert, values[i].first, values[i].second);
        }
        ok = ok && sqlite3_exec(db_->conn, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!ok) {
        const std::string why = write_problem(db_->conn);
        roll_back(db_->conn);
        if (why != problem_) {
            log_error(std::string(StoreWriteError().what()) + ": " + why);
        }
        problem_ = why;
    } else if (on_saved_) {
        on_saved_();
    }
    return ok;
}

void Store::keep(const std::vector<std::pair<std::string, int>>& values) {
    for (const auto& change : values) {
        auto it = std::find_if(pending_.begin(), pending_.end(),
                               [&](const auto& p) { return p.first == change.first; });
        if (it != pending_.end()) {
            it->second = change.second;
        } else {
            pending_.push_back(change);
        }
        values_.insert_or_assign(change.first, change.second);
    }
}

bool Store::retry_pending() {
    if (pending_.empty()) {
        return true;
    }
    if (!commit(pending_)) {
        return false;
    }
    log_info("Saved " + std::to_string(pending_.size()) + " waiting change(s) to " +
             file_.string());
    pending_.clear();
    problem_.clear();
    return true;
}

void Store::write(const std::string& key, int value) {
    write_all({{key, value}});
}

void Store::write_all(const std::vector<std::pair<std::string, int>>& values) {
    if (!pending_.empty()) {
        // Earlier changes still wait: this one joins them, so they reach the file in order.
        keep(values);
        retry_pending();
        return;
    }
    if (commit(values)) {
        for (const auto& [key, value] : values) {
            values_.insert_or_assign(key, value);
        }
        problem_.clear();
        return;
    }
    if (!keep_failed_writes_) {
        throw StoreWriteError();
    }
    keep(values);
}

bool Store::back_up_to(const fs::path& target) const {
    store_detail::Connection copy;
    if (sqlite3_open_v2(target.c_str(), &copy.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy.conn, "main", db_->conn, "main");
    if (backup == nullptr) {
        return false;
    }
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    // The copy keeps no log of its own: it is one self-contained file.
    return rc == SQLITE_DONE && sqlite3_exec(copy.conn, "PRAGMA journal_mode=DELETE", nullptr,
                                             nullptr, nullptr) == SQLITE_OK;
}

void Store::set_busy_timeout_ms(int ms) {
    sqlite3_busy_timeout(db_->conn, ms);
}

}  // namespace kb
