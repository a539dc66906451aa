#include "engine/store/progress_file.h"

#include <system_error>

#include "engine/core/log.h"
#include "engine/store/save_check.h"
#include "engine/store/save_files.h"
#include "engine/store/store.h"

namespace kb {

namespace fs = std::filesystem;

namespace {

using store_detail::kill_point;

// The newest backup that is a good save holding at least one value, copied to the temporary
// save beside `file`, synced and checked there; 0 if there is none (the temporary is gone).
int prepare_restore(const fs::path& data_dir, const fs::path& file, const std::string& vfs) {
    const fs::path temp = store_detail::temporary_save(file);
    for (int n = 1; n <= kKeptBackups; ++n) {
        const fs::path backup = backup_file(data_dir, n);
        std::error_code ec;
        if (!fs::is_regular_file(backup, ec)) {
            continue;
        }
        try {
            // Read-only: the backup stays as it is.
            if (store_detail::check_save(backup, backup, vfs).empty()) {
                continue;  // a backup of a new save holds nothing worth restoring
            }
        } catch (const StoreOpenError& e) {
            log_error(std::string("Backup not used: ") + e.what());
            continue;
        }
        store_detail::remove_temporary_save(file);
        fs::copy_file(backup, temp, fs::copy_options::overwrite_existing, ec);
        kill_point("restore:copied");
        if (ec || !store_detail::sync_path(temp)) {
            log_error("Cannot restore backup '" + backup.string() +
                      "': " + (ec ? ec.message() : "the copy could not be synced"));
            store_detail::remove_temporary_save(file);
            continue;
        }
        try {
            store_detail::check_save(temp, temp, vfs);  // the copy, as it is on the disk
        } catch (const StoreOpenError& e) {
            log_error(std::string("Backup copy not used: ") + e.what());
            store_detail::remove_temporary_save(file);
            continue;
        }
        kill_point("restore:checked");
        return n;
    }
    return 0;
}

// Puts the prepared copy in place of `file` by one rename, so the folder always holds a save:
// the file there (damaged or unfinished) and its log are kept aside first, under a second
// name, and its log moved out of the way so it is never replayed onto the restored save.
// Returns the aside name, empty when there was no file.
fs::path swap_in(const fs::path& file, bool keep_old, const char* keep_as) {
    fs::path aside;
    if (keep_old) {
        aside = store_detail::keep_aside(file, keep_as);
    } else {
        store_detail::remove_empty_side_files(file);
    }
    fs::rename(store_detail::temporary_save(file), file);
    kill_point("restore:swapped");
    store_detail::sync_path(file.parent_path());
    kill_point("restore:done");
    return aside;
}

// Keeps the last two copies: the newest as backup 1, the one before as backup 2. The new
// copy is finished before it replaces anything, so a failed copy loses no backup; a save
// that holds nothing yet is not copied, so it never pushes a good backup out.
void back_up(const Store& store, const fs::path& data_dir) {
    if (store.is_detached()) {
        return;
    }
    std::error_code ec;
    if (store.empty()) {
        if (fs::exists(backup_file(data_dir, 1), ec)) {
            log_info("The saved progress holds nothing yet: the backups are kept as they are");
        }
        return;
    }
    fs::create_directories(backup_file(data_dir, 1).parent_path(), ec);
    const fs::path fresh = backup_file(data_dir, 1).string() + ".new";
    fs::remove(fresh, ec);
    if (ec || !store.back_up_to(fresh)) {
        log_error("Could not back up saved progress to '" + fresh.string() + "'");
        fs::remove(fresh, ec);
        return;
    }
    store_detail::sync_path(fresh);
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
    store_detail::sync_path(backup_file(data_dir, 1).parent_path());
}

// What is at the place of the save before it is opened.
enum class Found { Nothing, Save, Unfinished, Empty };

Found look_at(const fs::path& file, const std::string& vfs) {
    store_detail::check_file_type(file, file);
    if (store_detail::is_new_save(file)) {
        return Found::Nothing;
    }
    if (store_detail::is_unfinished_new_save(file, vfs)) {
        return Found::Unfinished;
    }
    try {
        // A good save that holds no value at all (a new save started after the old one was
        // lost) gives way to a backup that holds progress.
        return store_detail::check_save(file, file, vfs).empty() ? Found::Empty : Found::Save;
    } catch (const StoreOpenError&) {
        return Found::Save;  // refused or damaged: opening it says so
    }
}

const char* found_words(Found found) {
    switch (found) {
        case Found::Unfinished:
            return "left unfinished";
        case Found::Empty:
            return "empty";
        default:
            return "missing";
    }
}

std::shared_ptr<Store> open_or_detached(const fs::path& file, const std::string& vfs,
                                        std::string& notice) {
    try {
        return Store::open(file, vfs);
    } catch (const StoreDiskError& e) {
        log_error(e.what());
        log_error(std::string(StoreWriteError().what()) + ": " + e.problem());
        notice.clear();  // the save notice says why progress cannot be saved
        return Store::detached(file, e.values(), e.problem(), vfs);
    }
}

// The last attempt itself: what is still unsaved after it, empty when everything is saved.
std::string lost_at_quit(Store& store, int wait_ms) {
    if (store.pending_count() == 0) {
        return {};  // nothing changed since the file last took a change
    }
    bool saved = store.flush(wait_ms);
    if (!saved) {
        // The writer's last attempt is finished before the loss is told, so it is never
        // told of changes that did reach the file.
        store.stop_writer();
        saved = store.pending_count() == 0;
    }
    if (saved) {
        return {};
    }
    std::string keys;
    for (const std::string& key : store.pending_keys()) {
        keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
    }
    return "Progress could not be saved before the game closed (" + store.problem() + "). " +
           std::to_string(store.pending_count()) + " change(s) were lost: " + keys + ".";
}

}  // namespace

fs::path backup_file(const fs::path& data_dir, int n) {
    return data_dir / "backups" / ("progress-" + std::to_string(n) + ".sqlite");
}

std::string save_before_quit(Store& store, int wait_ms) {
    // Asked again with no write since (the window's close, then the end of the run): the
    // answer stands, without a second wait for the disk.
    if (const auto& earlier = store.quit_attempt();
        earlier && earlier->writes == store.write_count()) {
        return earlier->lost;
    }
    std::string lost = lost_at_quit(store, wait_ms);
    store.set_quit_attempt({store.write_count(), lost});
    return lost;
}

OpenedProgress open_progress(const fs::path& data_dir, const std::string& vfs) {
    const fs::path file = data_dir / kProgressFileName;
    OpenedProgress opened;
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    // A temporary save is only ever a copy or a new save not yet in place: one left by a
    // start that was killed holds nothing the folder does not hold elsewhere.
    store_detail::remove_temporary_save(file);

    const Found found = look_at(file, vfs);
    if (found != Found::Save) {
        // No save (missing, empty, or left unfinished): the backups may still hold progress.
        try {
            if (prepare_restore(data_dir, file, vfs) > 0) {
                const bool keep = found != Found::Nothing;
                const fs::path aside =
                    swap_in(file, keep, found == Found::Unfinished ? "unfinished" : "empty");
                opened.notice = std::string("Your saved progress was ") + found_words(found) +
                                (keep ? " (kept as " + aside.filename().string() + ")" : "") +
                                ". The latest good backup has been restored.";
                log_error(opened.notice);
            }
        } catch (const fs::filesystem_error& e) {
            log_error(std::string("Could not restore a backup: ") + e.what());
            store_detail::remove_temporary_save(file);
        }
        opened.store = open_or_detached(file, vfs, opened.notice);
        back_up(*opened.store, data_dir);
        return opened;
    }

    try {
        opened.store = open_or_detached(file, vfs, opened.notice);
    } catch (const StoreDamagedError& e) {
        log_error(e.what());
        const int restored = prepare_restore(data_dir, file, vfs);
        fs::path aside;
        try {
            if (restored > 0) {
                aside = swap_in(file, true, "damaged");
            } else {
                aside = store_detail::keep_aside(file, "damaged");
                store_detail::build_new_save(file, file, vfs);
            }
        } catch (const fs::filesystem_error& moved) {
            store_detail::remove_temporary_save(file);
            throw StoreOpenError(std::string(e.what()) +
                                 "; it could not be kept aside: " + moved.what());
        } catch (const store_detail::DiskRefusal& refusal) {
            store_detail::remove_temporary_save(file);
            throw StoreOpenError(std::string(e.what()) + "; " + refusal.problem);
        }
        opened.notice = "Your saved progress was damaged and was moved aside to " +
                        aside.filename().string() + ". " +
                        (restored > 0 ? "The latest good backup has been restored."
                                      : "No good backup was found, so a new save was started.");
        log_error(opened.notice);
        opened.store = open_or_detached(file, vfs, opened.notice);
    }
    back_up(*opened.store, data_dir);
    return opened;
}

}  // namespace kb
