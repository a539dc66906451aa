#pragma once
// Saved progress: named whole numbers (cash, unlocked levels, settings...) kept in one small
// database file. Every value is read from memory; every write reaches the file before it
// returns, so a crash or power cut never loses progress the player has already seen saved.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kb {

// The progress file could not be opened or is not a progress file at all.
class StoreOpenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value could not be saved; the stored value (in memory and on disk) is the previous one.
class StoreWriteError : public std::runtime_error {
  public:
    StoreWriteError() : std::runtime_error("Could not store preference value") {}
};

// The progress file holds our application id but cannot be read back whole (damaged pages,
// a failed consistency check): a backup may stand in for it.
class StoreDamagedError : public StoreOpenError {
  public:
    using StoreOpenError::StoreOpenError;
};

class Store {
  public:
    // Opens the progress file, creating it (and its folders) when missing or empty. Any other
    // file is first opened read-only and checked; a file that is not a progress file, or a
    // damaged one, is left byte for byte as it was and reported as a StoreOpenError
    // (StoreDamagedError for a damaged save). `vfs` names an SQLite file layer (tests).
    static std::unique_ptr<Store> open(const std::filesystem::path& file,
                                       const std::string& vfs = {});
    // A store that lives only as long as the object: for tests and headless runs.
    static std::unique_ptr<Store> open_in_memory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Keys are exact, case-sensitive text. A key never written reads 0.
    int read(const std::string& key) const;
    // Saves the value to the file before returning; throws StoreWriteError if it could not
    // (unless failed writes are kept, see below).
    void write(const std::string& key, int value);
    // Saves several values in one transaction: either all of them reach the file, or none
    // does and StoreWriteError is thrown with every value as it was (a purchase takes the
    // cash and records the car together, never one without the other).
    void write_all(const std::vector<std::pair<std::string, int>>& values);

    // When kept, a write the file refuses (disk full, read-only, locked) does not throw: the
    // game goes on with the new value in memory, and the change waits, in order, to be
    // saved by the next write or retry_pending(). All waiting changes are saved in one
    // transaction, so the file only ever holds a state the game has been in.
    void set_keep_failed_writes(bool keep) { keep_failed_writes_ = keep; }
    // Tries again to save the waiting changes; true when nothing is left waiting.
    bool retry_pending();
    bool has_pending() const { return !pending_.empty(); }
    std::size_t pending_count() const { return pending_.size(); }
    // Why the last write failed, in the player's words ("the disk is full"); empty once
    // every change is saved.
    const std::string& problem() const { return problem_; }
    bool exists(const std::string& key) const;
    // The file as given to open(); empty for an in-memory store.
    const std::filesystem::path& file() const { return file_; }

    // Copies the saved values, as they are on disk, into a new file at `target` (replacing
    // it) with SQLite's online backup; false if the copy could not be made.
    bool back_up_to(const std::filesystem::path& target) const;

    // How long a write waits for another program holding the file before giving up.
    void set_busy_timeout_ms(int ms);

    // Called each time changes have reached the file (the browser build copies the file on
    // to the browser's lasting storage from here).
    void set_on_saved(std::function<void()> on_saved) { on_saved_ = std::move(on_saved); }

  private:
    struct Db;

    Store(std::filesystem::path file, std::unique_ptr<Db> db);
    // Saves `values` in one transaction; on failure records why and returns false.
    bool commit(const std::vector<std::pair<std::string, int>>& values);
    void keep(const std::vector<std::pair<std::string, int>>& values);

    std::filesystem::path file_;
    std::unique_ptr<Db> db_;
    std::unordered_map<std::string, int> values_;
    // Changes the file has not taken yet, oldest first, one entry per key.
    std::vector<std::pair<std::string, int>> pending_;
    std::string problem_;
    bool keep_failed_writes_ = false;
    std::function<void()> on_saved_;
};

}  // namespace kb
