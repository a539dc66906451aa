/*
 * Puts a new SQLite save in place with a single rename and keeps old files under fresh names
 * beside it. build_new_save makes the database in the `.new` file, folds its log back in, syncs
 * it, renames it over the target and syncs the folder. A failure up to the rename clears the
 * temporary files and throws. keep_aside secures the bytes under a second name before it touches
 * the log.
 */
#include "engine/store/save_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/store/sqlite_query.h"

namespace kb::store_detail {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

std::uintmax_t size_or_zero(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

// Gives `to` the bytes of `from` without taking them from `from`: a second name where the
// disk allows it, else a synced copy.
void second_name(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Both names then share the same bytes, so `from` must later be replaced by a rename, as
    // build_new_save does; a write in place would change the kept file too.
    fs::create_hard_link(from, to, ec);
    if (!ec) {
        return;
    }
    fs::copy_file(from, to, fs::copy_options::none);  // throws when it cannot
    if (!sync_path(to)) {
        throw fs::filesystem_error("cannot sync the copy", to,
                                   std::make_error_code(std::errc::io_error));
    }
}

}  // namespace

void kill_point(const char* step) {
    const char* at = std::getenv(kKillAtVariable);
    if (at != nullptr && std::strcmp(at, step) == 0) {
        ::kill(::getpid(), SIGKILL);
    }
}

bool sync_path(const fs::path& path) {
    // The parent of a bare file name is the empty path, which stands for the current folder.
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

fs::path aside_name(const fs::path& file, const std::string& why) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string base = file.string() + "." + why + "-" + stamp;
    fs::path aside = base;
    std::error_code ec;
    // The stamp counts whole seconds, so a second file in the same second gets "-2" and a third
    // "-3". A leftover "-wal" also takes a name, since renaming the log onto it would replace it.
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    return aside;
}

fs::path keep_aside(const fs::path& file, const std::string& why) {
    const fs::path aside = aside_name(file, why);
    second_name(file, aside);
    kill_point("aside:kept");
    const fs::path log = file.string() + "-wal";
    std::error_code ec;
    if (fs::exists(log, ec)) {
        fs::rename(log, aside.string() + "-wal");  // throws when it cannot
    }
    kill_point("aside:log-moved");
    // The index of the log goes with it: it describes a log that is no longer there.
    fs::remove(file.string() + "-shm", ec);
    sync_path(file.parent_path());
    return aside;
}

void remove_empty_side_files(const fs::path& file) {
    std::error_code ec;
    // A log with bytes may hold commits the file lacks, so it stays, and its index with it; a
    // missing log counts as empty.
    if (size_or_zero(file.string() + "-wal") == 0) {
        fs::remove(file.string() + "-wal", ec);
        fs::remove(file.string() + "-shm", ec);
    }
}

fs::path temporary_save(const fs::path& file) {
    return file.string() + ".new";
}

void remove_temporary_save(const fs::path& file) {
    const fs::path temp = temporary_save(file);
    std::error_code ec;
    fs::remove(temp, ec);
    for (const char* side : kSideFiles) {
        fs::remove(temp.string() + side, ec);
    }
}

bool is_disk_refusal(int sqlite_code) {
    // The low byte is the primary code: SQLITE_IOERR_FSYNC is 1034, and 1034 & 0xff is 10,
    // SQLITE_IOERR.
    const int primary = sqlite_code & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

std::string disk_problem(int sqlite_code, const char* message) {
    switch (sqlite_code & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_IOERR:
            return "the disk reported an error";
        default:
            return message;
    }
}

void build_new_save(const fs::path& shown, const fs::path& file, const std::string& vfs) {
    // CREATE TABLE would fail on a `.new` file in which a killed start had already made the table.
    remove_temporary_save(file);
    const fs::path temp = temporary_save(file);
    {
        Connection db;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc =
            sqlite3_open_v2(temp.c_str(), &db.conn, flags, vfs.empty() ? nullptr : vfs.c_str());
        // Throws on both paths, so nothing after a call to it runs. The message is copied first
        // because the rollback and the close can overwrite or free it.
        auto fail = [&](int code) {
            const std::string why = db.conn != nullptr ? sqlite3_errmsg(db.conn) : "out of memory";
            if (db.conn != nullptr && sqlite3_get_autocommit(db.conn) == 0) {
                sqlite3_exec(db.conn, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db.conn);
            db.conn = nullptr;
            remove_temporary_save(file);
            if (is_disk_refusal(code)) {
                throw DiskRefusal{disk_problem(code, why.c_str())};
            }
            fail_open(shown, why);
        };
        if (rc != SQLITE_OK) {
            fail(rc);
        }
        sqlite3_extended_result_codes(db.conn, 1);
        // Table, id and version commit together, so a kill leaves all or none. The sync level
        // comes before BEGIN because SQLite does not change it inside a transaction.
        const std::string create =
            "PRAGMA synchronous=FULL;"
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL COLLATE BINARY,"
            " value INTEGER NOT NULL);"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";PRAGMA user_version=" + std::to_string(kFormatVersion) + ";COMMIT;";
        if ((rc = sqlite3_exec(db.conn, create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            fail(rc);
        }
        kill_point("new-save:table");
        {
            Query mode(db.conn, "PRAGMA journal_mode=WAL");
            // SQLite answers with the mode in force, so a refused switch can return a row such as
            // "delete" without an error.
            if (!mode.ok() || mode.step() != SQLITE_ROW || column_text(mode.get(), 0) != "wal") {
                const int code = sqlite3_extended_errcode(db.conn);
                fail(code == SQLITE_OK ? SQLITE_ERROR : code);
            }
        }
        kill_point("new-save:wal");
        // Everything into the file itself, so the file alone is the whole save.
        if ((rc = sqlite3_exec(db.conn, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                               nullptr)) != SQLITE_OK) {
            fail(rc);
        }
    }
    // A blocked checkpoint shows in its result row, not as an error code, so the log is measured
    // once the connection is closed. The rename moves only the main file and would leave commits
    // in the log behind.
    if (size_or_zero(temp.string() + "-wal") != 0) {
        remove_temporary_save(file);
        fail_open(shown, "the new save could not be finished");
    }
    // Synced before the rename, or a power cut could leave the final name on unwritten contents.
    if (!sync_path(temp)) {
        remove_temporary_save(file);
        throw DiskRefusal{"the disk reported an error"};
    }
    kill_point("new-save:synced");
    remove_empty_side_files(file);
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        remove_temporary_save(file);
        if (ec == std::errc::no_space_on_device || ec == std::errc::io_error) {
            throw DiskRefusal{ec == std::errc::no_space_on_device ? "the disk is full"
                                                                  : "the disk reported an error"};
        }
        fail_open(shown, "cannot put the new save in place: " + ec.message());
    }
    kill_point("new-save:renamed");
    remove_temporary_save(file);  // side files the closed connection may have left
    // The rename is a change to the folder, so it is sure to last only once the folder is synced.
    sync_path(file.parent_path());
    kill_point("new-save:done");
}

}  // namespace kb::store_detail
