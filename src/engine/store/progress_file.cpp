#include "engine/store/progress_file.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/save_check.h"
#include "engine/store/store.h"

namespace kb {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideFiles[] = {"-wal", "-shm"};

// A name beside `file` that nothing has taken yet: "progress.sqlite.damaged-20261223-151200".
fs::path aside_name(const fs::path& file) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    fs::path aside = file.string() + ".damaged-" + stamp;
    for (int n = 2; fs::exists(aside); ++n) {
        aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    return aside;
}

// Moves the save and its log aside together, so the log is never replayed onto another file.
fs::path move_aside(const fs::path& file) {
    const fs::path aside = aside_name(file);
    fs::rename(file, aside);
    for (const char* side : kSideFiles) {
        std::error_code ec;
        if (fs::exists(file.string() + side, ec)) {
            fs::rename(file.string() + side, aside.string() + side, ec);
        }
    }
    return aside;
}

// The newest backup that opens as a good save, restored in place of `file`; 0 if none.
int restore_backup(const fs::path& data_dir, const fs::path& file) {
    for (int n = 1; n <= kKeptBackups; ++n) {
        const fs::path backup = backup_file(data_dir, n);
        std::error_code ec;
        if (!fs::is_regular_file(backup, ec)) {
            continue;
        }
        try {
            store_detail::check_save(backup, backup, {});  // read-only: the backup stays as is
        } catch (const StoreOpenError& e) {
            log_error(std::string("Backup not used: ") + e.what());
            continue;
        }
        fs::copy_file(backup, file, fs::copy_options::overwrite_existing, ec);
        if (!ec) {
            return n;
        }
        log_error("Cannot restore backup '" + backup.string() + "': " + ec.message());
    }
    return 0;
}

// Keeps the last two copies: the newest as backup 1, the one before as backup 2. The new
// copy is finished before it replaces anything, so a failed copy loses no backup.
void back_up(const Store& store, const fs::path& data_dir) {
    std::error_code ec;
    fs::create_directories(backup_file(data_dir, 1).parent_path(), ec);
    const fs::path fresh = backup_file(data_dir, 1).string() + ".new";
    fs::remove(fresh, ec);
    if (ec || !store.back_up_to(fresh)) {
        log_error("Could not back up saved progress to '" + fresh.string() + "'");
        fs::remove(fresh, ec);
        return;
    }
    for (int n = kKeptBackups; n > 1; --n) {
        if (fs::exists(backup_file(data_dir, n - 1), ec)) {
            fs::rename(backup_file(data_dir, n - 1), backup_file(data_dir, n), ec);
        }
    }
    fs::rename(fresh, backup_file(data_dir, 1), ec);
    if (ec) {
        log_error("Could not keep backup '" + backup_file(data_dir, 1).string() +
                  "': " + ec.message());
    }
}

}  // namespace

fs::path backup_file(const fs::path& data_dir, int n) {
    return data_dir / "backups" / ("progress-" + std::to_string(n) + ".sqlite");
}

OpenedProgress open_progress(const fs::path& data_dir) {
    const fs::path file = data_dir / kProgressFileName;
    OpenedProgress opened;
    try {
        opened.store = Store::open(file);
    } catch (const StoreDamagedError& e) {
        log_error(e.what());
        fs::path aside;
        try {
            aside = move_aside(file);
        } catch (const fs::filesystem_error& moved) {
            throw StoreOpenError(std::string(e.what()) +
                                 "; it could not be moved aside: " + moved.what());
        }
        const int restored = restore_backup(data_dir, file);
        opened.notice = "Your saved progress was damaged and was moved aside to " +
                        aside.filename().string() + ". " +
                        (restored > 0 ? "The latest good backup has been restored."
                                      : "No good backup was found, so a new save was started.");
        log_error(opened.notice);
        opened.store = Store::open(file);
    }
    back_up(*opened.store, data_dir);
    return opened;
}

}  // namespace kb
