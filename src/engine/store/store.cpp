#include "engine/store/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/log.h"
#include "engine/store/save_check.h"
#include "engine/store/save_files.h"
#include "engine/store/sqlite_query.h"

namespace kb {

namespace fs = std::filesystem;

using store_detail::fail_open;
using store_detail::kApplicationId;
using store_detail::kFormatVersion;
using store_detail::Query;

namespace {

constexpr int kDefaultBusyTimeoutMs = 2000;

// A step of opening a save for writing failed: a full or failing disk is a DiskRefusal, so
// the game can run on in memory; anything else refuses the file.
[[noreturn]] void fail_connect(sqlite3* conn, const fs::path& file) {
    const int code = conn != nullptr ? sqlite3_extended_errcode(conn) : SQLITE_NOMEM;
    const std::string why = conn != nullptr ? sqlite3_errmsg(conn) : "out of memory";
    if (conn != nullptr && sqlite3_get_autocommit(conn) == 0) {
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (store_detail::is_disk_refusal(code)) {
        throw store_detail::DiskRefusal{store_detail::disk_problem(code, why.c_str())};
    }
    fail_open(file, why);
}

// Why a write failed, in words a player can act on.
std::string write_problem(sqlite3* conn) {
    switch (sqlite3_extended_errcode(conn) & 0xff) {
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

    // Connects to `target` (a file name or ":memory:") for writing. A file has been checked
    // read-only (or just built whole); memory gets its table here. Sets it up for durable
    // writes and returns every saved value.
    std::unordered_map<std::string, int> connect(const fs::path& shown, const std::string& target,
                                                 const std::string& vfs, bool in_memory) {
        const int flags = SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(target.c_str(), &conn, flags, vfs.empty() ? nullptr : vfs.c_str()) !=
            SQLITE_OK) {
            fail_connect(conn, shown);
        }
        sqlite3_extended_result_codes(conn, 1);
        sqlite3_busy_timeout(conn, kDefaultBusyTimeoutMs);
        if (sqlite3_db_readonly(conn, "main") == 1) {
            fail_open(shown, "the file cannot be written");
        }
        if (!in_memory) {
            // Write-ahead logging: a commit appends to the log instead of rewriting pages, and
            // with FULL sync every commit is on disk before the write returns.
            Query mode(conn, "PRAGMA journal_mode=WAL");
            if (!mode.ok() || mode.step() != SQLITE_ROW) {
                fail_connect(conn, shown);
            }
        }
        if (sqlite3_exec(conn, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail_connect(conn, shown);
        }
        if (in_memory &&
            sqlite3_exec(conn,
                         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL COLLATE BINARY,"
                         " value INTEGER NOT NULL)",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail_connect(conn, shown);
        }

        auto values = store_detail::load_values(conn, shown);
        if (sqlite3_prepare_v3(conn,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2)"
                               " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK) {
            fail_connect(conn, shown);
        }
        return values;
    }
};

// The writer thread and what it shares with the game, all under `mutex`.
struct Store::Writer {
    static constexpr auto kRetry = std::chrono::seconds(2);

    std::mutex mutex;
    std::condition_variable wake;  // the writer: changes came, a retry or the end is asked
    std::condition_variable done;  // the game: an attempt ended
    // Changes not yet saved, oldest first, one entry per key; saved as one transaction.
    std::vector<std::pair<std::string, int>> queued;
    bool failed = false;           // the last attempt was refused: `queued` waits for a retry
    bool busy = false;             // an attempt is under way
    bool stop = false;             // end after the attempt under way
    bool retry_now = false;        // try the waiting changes without waiting for the next retry
    std::uint64_t generation = 0;  // the number (write_count_) of the last write handed over
    std::uint64_t tried = 0;       // the generation the last attempt saw
    std::uint64_t saved = 0;       // every write up to this generation is on disk
    std::uint64_t attempts = 0;
    // The game waited too long for the writes up to this one: they count as waiting (and
    // the save notice shows) until they are saved.
    std::uint64_t overdue = 0;
    std::thread thread;
};

Store::Store(fs::path file, std::unique_ptr<Db> db)
    : file_(std::move(file)), db_(std::move(db)), detached_(db_ == nullptr) {}

Store::~Store() {
    if (writer_) {
        {
            std::lock_guard lock(writer_->mutex);
            // A last attempt for changes that came too late for one, or that wait.
            writer_->retry_now = true;
        }
        writer_->wake.notify_all();
        flush(0);
        stop_writer();
    }
}

std::unique_ptr<Store::Db> Store::connect_file(const fs::path& shown, const fs::path& full,
                                               const std::string& vfs,
                                               std::unordered_map<std::string, int>& values) {
    store_detail::check_file_type(shown, full);
    if (store_detail::is_unfinished_new_save(full, vfs)) {
        // Nothing was ever saved in it, but it is kept, as every file the game gives up is.
        const fs::path aside = store_detail::keep_aside(full, "unfinished");
        log_info("The saved progress file '" + shown.string() +
                 "' was left unfinished by an earlier first start (no table, no id); it is kept "
                 "as " +
                 aside.filename().string() + " and a new save is started");
        store_detail::build_new_save(shown, full, vfs);
    } else if (store_detail::is_new_save(full)) {
        store_detail::build_new_save(shown, full, vfs);
    }
    // Checked read-only first: a file that is refused is never written, not even by SQLite's
    // own housekeeping.
    values = store_detail::check_save(shown, full, vfs);
    auto db = std::make_unique<Db>();
    values = db->connect(shown, full.string(), vfs, false);
    return db;
}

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
    std::unordered_map<std::string, int> values;
    std::unique_ptr<Db> db;
    try {
        db = connect_file(file, full, vfs, values);
    } catch (const store_detail::DiskRefusal& refusal) {
        throw StoreDiskError(
            "Cannot open saved progress file '" + file.string() + "': " + refusal.problem,
            refusal.problem, std::move(values));
    } catch (const fs::filesystem_error& e) {
        fail_open(file, e.code().message());
    }
    std::unique_ptr<Store> store(new Store(file, std::move(db)));
    store->full_ = full;
    store->vfs_ = vfs;
    store->values_ = std::move(values);
    return store;
}

std::unique_ptr<Store> Store::detached(const fs::path& file,
                                       std::unordered_map<std::string, int> values,
                                       std::string problem, const std::string& vfs) {
    std::unique_ptr<Store> store(new Store(file, nullptr));
    std::error_code ec;
    store->full_ = fs::absolute(file, ec);
    store->vfs_ = vfs;
    store->values_ = std::move(values);
    store->problem_ = std::move(problem);
    store->detached_ = true;
    return store;
}

bool Store::reattach() {
    return reattach(values_);
}

bool Store::reattach(const std::unordered_map<std::string, int>& memory) {
    std::unordered_map<std::string, int> on_file;
    try {
        db_ = connect_file(file_, full_, vfs_, on_file);
    } catch (const store_detail::DiskRefusal& refusal) {
        note_problem(refusal.problem);
        return false;
    } catch (const StoreOpenError& e) {
        note_problem(e.what());
        return false;
    } catch (const fs::filesystem_error& e) {
        note_problem(e.code().message());
        return false;
    }
    sqlite3_busy_timeout(db_->conn, busy_timeout_ms_);
    detached_ = false;
    // What the game holds in memory is the truth: the values it started from are written
    // back with the waiting changes, so the file ends in the state the game is in.
    for (const auto& entry : memory) {
        const std::string& key = entry.first;
        if (std::none_of(pending_.begin(), pending_.end(),
                         [&key](const auto& p) { return p.first == key; }) &&
            (!on_file.contains(key) || on_file.at(key) != entry.second)) {
            pending_.emplace_back(entry);
        }
    }
    log_info("Saved progress file '" + file_.string() + "' opened");
    return true;
}

std::unique_ptr<Store> Store::open_in_memory() {
    auto db = std::make_unique<Db>();
    auto values = db->connect(fs::path(), ":memory:", {}, true);
    std::unique_ptr<Store> store(new Store(fs::path(), std::move(db)));
    store->values_ = std::move(values);
    return store;
}

std::vector<std::string> Store::pending_keys() const {
    std::vector<std::string> keys;
    if (writer_) {
        std::lock_guard lock(writer_->mutex);
        for (const auto& [key, value] : writer_->queued) {
            keys.push_back(key);
        }
        return keys;
    }
    for (const auto& [key, value] : pending_) {
        keys.push_back(key);
    }
    return keys;
}

bool Store::has_pending() const {
    if (detached_) {
        return true;
    }
    if (writer_) {
        std::lock_guard lock(writer_->mutex);
        return (writer_->failed && !writer_->queued.empty()) || writer_->saved < writer_->overdue;
    }
    return !pending_.empty();
}

bool Store::committed(std::uint64_t write) const {
    if (writer_) {
        std::lock_guard lock(writer_->mutex);
        return writer_->saved >= write;
    }
    return committed_up_to_ >= write;
}

bool Store::settle(int wait_ms) const {
    if (!writer_) {
        return true;
    }
    Writer& w = *writer_;
    std::unique_lock lock(w.mutex);
    return w.done.wait_for(lock, std::chrono::milliseconds(std::max(0, wait_ms)),
                           [&] { return (w.queued.empty() && !w.busy) || w.failed || w.stop; });
}

void Store::report_overdue(std::uint64_t write) {
    if (!writer_) {
        return;  // written on this thread: on disk, or refused and waiting already
    }
    // Under the writer's lock, so that a save landing meanwhile clears what is noted here.
    std::lock_guard lock(writer_->mutex);
    if (writer_->saved >= write) {
        return;
    }
    writer_->overdue = std::max(writer_->overdue, write);
    if (!writer_->failed) {
        note_problem(kTooSlow);
    }
}

std::string Store::problem() const {
    std::lock_guard lock(problem_mutex_);
    return problem_;
}

namespace {

// Adds `changes` to `into`, oldest first, one entry per key (a later value replaces).
void merge_changes(std::vector<std::pair<std::string, int>>& into,
                   const std::vector<std::pair<std::string, int>>& changes) {
    for (const auto& change : changes) {
        auto it = std::find_if(into.begin(), into.end(),
                               [&](const auto& p) { return p.first == change.first; });
        if (it != into.end()) {
            it->second = change.second;
        } else {
            into.push_back(change);
        }
    }
}

}  // namespace

void Store::start_writer() {
    if (writer_ || file_.empty()) {
        return;
    }
    writer_ = std::make_unique<Writer>();
    // Reopening a detached file writes back what the game started from; every later change
    // is queued. The game's own map is never read on the writer's thread.
    start_values_ = values_;
    // Changes already waiting are the writer's first work.
    writer_->queued = std::move(pending_);
    pending_.clear();
    writer_->failed = !writer_->queued.empty();
    // The writer's numbers go on from the writes made so far.
    writer_->generation = write_count_;
    writer_->tried = write_count_;
    writer_->saved = writer_->failed || detached_ ? committed_up_to_ : write_count_;
    writer_->thread = std::thread([this] { writer_loop(); });
}

void Store::writer_loop() {
    Writer& w = *writer_;
    std::unique_lock lock(w.mutex);
    for (;;) {
        if (w.queued.empty() && !(detached_ && w.retry_now)) {
            if (w.stop) {
                return;
            }
            w.wake.wait(lock, [&] { return w.stop || !w.queued.empty() || w.retry_now; });
            if (w.queued.empty() && !detached_) {
                w.retry_now = false;
                w.done.notify_all();
                continue;
            }
        }
        if (w.failed && !w.stop) {
            // A refused save is tried again when a new change comes, when asked, or after a
            // while: never in a loop that hammers the disk.
            w.wake.wait_for(lock, Writer::kRetry,
                            [&] { return w.stop || w.retry_now || w.generation != w.tried; });
        }
        if (w.stop && w.failed && !w.retry_now && w.generation == w.tried) {
            return;  // refused at the last attempt, and nothing new since
        }
        const bool last = w.stop;
        const std::vector<std::pair<std::string, int>> batch = w.queued;
        const bool recovering = w.failed;
        const std::uint64_t seen = w.generation;
        w.tried = seen;
        w.retry_now = false;
        w.busy = true;
        lock.unlock();
        bool ok = db_ != nullptr || reattach(start_values_);
        std::vector<std::pair<std::string, int>> also;  // what reopening the file added
        if (ok) {
            also = std::move(pending_);
            pending_.clear();
            std::vector<std::pair<std::string, int>> all = also;
            merge_changes(all, batch);
            ok = all.empty() || commit(all);
            if (!ok) {
                pending_ = std::move(also);
            }
        }
        lock.lock();
        w.busy = false;
        ++w.attempts;
        if (ok) {
            // Saved: what is still queued came later (a new key, or a newer value of one).
            std::erase_if(w.queued, [&](const auto& change) {
                return std::find(batch.begin(), batch.end(), change) != batch.end();
            });
            w.failed = false;
            const bool was_overdue = w.saved < w.overdue;
            w.saved = std::max(w.saved, seen);
            clear_problem();
            if (recovering || was_overdue) {
                log_info("Saved " + std::to_string(batch.size()) + " waiting change(s) to " +
                         file_.string());
            }
        } else {
            w.failed = true;
        }
        w.done.notify_all();
        if (last) {
            return;
        }
    }
}

void Store::wait_for_commit(std::uint64_t generation) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kWindow = std::chrono::microseconds(16667);
    const Clock::time_point start = Clock::now();
    if (start - wait_window_start_ >= kWindow) {
        wait_window_start_ = start;
        waited_in_window_ = Clock::duration::zero();
    }
    const Clock::duration left = std::chrono::milliseconds(commit_wait_ms_) - waited_in_window_;
    if (left <= Clock::duration::zero()) {
        return;  // this frame has waited its share: the change goes on its way
    }
    Writer& w = *writer_;
    {
        std::unique_lock lock(w.mutex);
        w.done.wait_for(lock, left, [&] { return w.saved >= generation || w.failed || w.stop; });
    }
    waited_in_window_ += Clock::now() - start;
}

bool Store::flush(int wait_ms) {
    if (!writer_) {
        set_busy_timeout_ms(wait_ms);
        return retry_pending();
    }
    Writer& w = *writer_;
    std::unique_lock lock(w.mutex);
    if (w.queued.empty() && !w.busy && !detached_) {
        return true;
    }
    const std::uint64_t before = w.attempts;
    w.retry_now = true;
    w.wake.notify_all();
    w.done.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] {
        return !w.busy && (w.queued.empty() || w.attempts > before) && !w.retry_now;
    });
    return w.queued.empty() && !w.busy && !detached_;
}

void Store::stop_writer() {
    if (!writer_) {
        return;
    }
    {
        std::lock_guard lock(writer_->mutex);
        writer_->stop = true;
    }
    writer_->wake.notify_all();
    writer_->thread.join();
    // What is left waits in this thread's list again, tried at the next write or retry.
    std::unique_ptr<Writer> writer = std::move(writer_);
    merge_changes(pending_, writer->queued);
    committed_up_to_ = writer->saved;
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
    if (db_ == nullptr && !reattach()) {
        return false;
    }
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
        note_problem(why);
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
    if (writer_) {
        {
            std::lock_guard lock(writer_->mutex);
            writer_->retry_now = true;
        }
        writer_->wake.notify_all();
        return !has_pending();
    }
    if (db_ == nullptr && !reattach()) {
        return false;
    }
    if (pending_.empty()) {
        committed_up_to_ = write_count_;
        clear_problem();
        return true;
    }
    if (!commit(pending_)) {
        return false;
    }
    log_info("Saved " + std::to_string(pending_.size()) + " waiting change(s) to " +
             file_.string());
    pending_.clear();
    committed_up_to_ = write_count_;
    clear_problem();
    return true;
}

void Store::write(const std::string& key, int value) {
    write_all({{key, value}});
}

void Store::clear_problem() {
    std::lock_guard lock(problem_mutex_);
    problem_.clear();
}

void Store::note_problem(const std::string& why) {
    std::lock_guard lock(problem_mutex_);
    if (why != problem_) {
        log_error(std::string(StoreWriteError().what()) + ": " + why);
    }
    problem_ = why;
}

void Store::write_all(const std::vector<std::pair<std::string, int>>& values) {
    ++write_count_;
    if (writer_) {
        for (const auto& [key, value] : values) {
            values_.insert_or_assign(key, value);
        }
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(writer_->mutex);
            merge_changes(writer_->queued, values);
            generation = writer_->generation = write_count_;
        }
        writer_->wake.notify_all();
        if (commit_wait_ms_ > 0) {
            wait_for_commit(generation);
        }
        return;
    }
    if (db_ == nullptr && !keep_failed_writes_ && !reattach()) {
        throw StoreWriteError();
    }
    if (!pending_.empty() || db_ == nullptr) {
        // Earlier changes still wait: this one joins them, so they reach the file in order.
        keep(values);
        retry_pending();
        return;
    }
    if (commit(values)) {
        for (const auto& [key, value] : values) {
            values_.insert_or_assign(key, value);
        }
        committed_up_to_ = write_count_;
        clear_problem();
        return;
    }
    if (!keep_failed_writes_) {
        throw StoreWriteError();
    }
    keep(values);
}

bool Store::back_up_to(const fs::path& target) const {
    if (db_ == nullptr) {
        return false;
    }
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
    busy_timeout_ms_ = ms;
    if (db_ != nullptr) {
        sqlite3_busy_timeout(db_->conn, ms);
    }
}

}  // namespace kb
