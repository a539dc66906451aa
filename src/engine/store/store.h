#pragma once
// Saved progress: named whole numbers (cash, unlocked levels, settings...) kept in one small
// database file. Every value is read from memory; every write reaches the file before it
// returns (or, with a writer thread, as soon as that thread has committed it, in order), so a
// crash or power cut never loses progress that has been saved.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

// The disk refused the steps of opening a save (full, or failing) after the file was found to
// be a save of ours or none at all: the game may run on the values in memory (detached()).
class StoreDiskError : public StoreOpenError {
  public:
    StoreDiskError(const std::string& what, std::string problem,
                   std::unordered_map<std::string, int> values)
        : StoreOpenError(what), problem_(std::move(problem)), values_(std::move(values)) {}
    // In the player's words: "the disk is full".
    const std::string& problem() const { return problem_; }
    // The values the save held when it was checked (none for a new save).
    const std::unordered_map<std::string, int>& values() const { return values_; }

  private:
    std::string problem_;
    std::unordered_map<std::string, int> values_;
};

class Store {
  public:
    // Opens the progress file, creating it (and its folders) when missing or empty: a new save
    // is built whole in a temporary file beside it and renamed into place, so a kill at any
    // moment leaves either no save or a whole one. An empty database with no table and no id
    // (left by a first start that did not finish) is kept aside and replaced. Any other
    // file is first opened read-only and checked; a file that is not a progress file, or a
    // damaged one, is left byte for byte as it was and reported as a StoreOpenError
    // (StoreDamagedError for a damaged save; StoreDiskError when the disk refused the steps
    // of opening it). `vfs` names an SQLite file layer (tests).
    static std::unique_ptr<Store> open(const std::filesystem::path& file,
                                       const std::string& vfs = {});
    // A store for `file` that the disk refused to open: it starts from `values`, keeps every
    // write in memory as waiting (has_pending() is true from the start, with `problem`), and
    // each retry tries to open the file again and save the waiting changes there.
    static std::unique_ptr<Store> detached(const std::filesystem::path& file,
                                           std::unordered_map<std::string, int> values,
                                           std::string problem, const std::string& vfs = {});
    // A store that lives only as long as the object: for tests and headless runs.
    static std::unique_ptr<Store> open_in_memory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Keys are exact, case-sensitive text. A key never written reads 0.
    int read(const std::string& key) const;
    // Saves the value to the file before returning; throws StoreWriteError if it could not
    // (unless failed writes are kept, see below). With a writer thread, hands it over.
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
    // Tries again to save the waiting changes; true when nothing is left waiting. With a
    // writer thread it only asks the writer to try now, and never waits.
    bool retry_pending();
    // True while changes wait after the disk refused them, or while the file itself could not
    // be opened yet (changes handed to a writer thread that has not failed do not count).
    bool has_pending() const;
    std::size_t pending_count() const { return pending_keys().size(); }
    // The keys of the changes not yet saved, oldest first.
    std::vector<std::string> pending_keys() const;
    // True when no value has ever been saved (a new save).
    bool empty() const { return values_.empty(); }
    // The file could not be opened at start; the values live in memory until it can.
    bool is_detached() const { return detached_; }

    // From now on, writes go to a thread of their own, in order: write() and write_all()
    // return at once with the new values in memory (the truth for every read), and a slow or
    // busy disk delays the save, never the caller. A change the disk refuses waits and is
    // retried (at once when another change comes, else every couple of seconds), as kept
    // failed writes are. Needs set_keep_failed_writes(true); a file store only.
    void start_writer();
    // Asks for every change not yet saved to be saved now and waits up to `wait_ms` for it;
    // true when nothing is left waiting.
    bool flush(int wait_ms);
    // With a writer thread, each write waits up to `ms` for the writer to have committed it,
    // so that on a disk that keeps up a change is on disk before the game goes on (a kill
    // right after a finish loses nothing); on a slow or busy disk the wait ends and the game
    // goes on with the change on its way. All the waits of any 1/60 s together stay within
    // `ms`, however many writes it makes, and a refused save is not waited for. 0 (the
    // default): writes never wait.
    void set_commit_wait_ms(int ms) { commit_wait_ms_ = ms; }
    // The wait the game gives each write: a small part of a 60 Hz frame.
    static constexpr int kFrameCommitWaitMs = 5;
    // Ends the writer thread: the attempt under way is finished, and changes that came since
    // the last attempt get one more; what is still refused then waits as kept failed writes
    // do, and later writes are saved on the caller's thread again.
    void stop_writer();
    // The writes (write() and write_all() calls) made since the store opened: the number of
    // the write just made, for committed().
    std::uint64_t write_count() const { return write_count_; }
    // True when write number `write` (write_count() just after it) and every write before it
    // are on disk; never waits. Without a writer thread a write is committed as it returns,
    // unless the disk refused it and it waits.
    bool committed(std::uint64_t write) const;
    // The game has waited the busy limit for write `write` and it is still not on disk: until
    // it is, the save counts as waiting (has_pending(), the save notice) with "the disk is too
    // slow", logged as any refused write is. Nothing happens when it is already on disk.
    void report_overdue(std::uint64_t write);
    // Waits at most `wait_ms` until no change handed to the writer thread is still on its way
    // (all committed, or refused and waiting); true when none is. Without a writer thread it
    // returns at once.
    bool settle(int wait_ms) const;
    static constexpr const char* kTooSlow = "the disk is too slow";
    // What the last attempt at saving before the game closes left unsaved (empty when it
    // saved everything), and the write count it was made at; see save_before_quit.
    struct QuitAttempt {
        std::uint64_t writes = 0;
        std::string lost;
    };
    const std::optional<QuitAttempt>& quit_attempt() const { return quit_attempt_; }
    void set_quit_attempt(QuitAttempt attempt) { quit_attempt_ = std::move(attempt); }
    // Why the last write failed, in the player's words ("the disk is full"); empty once
    // every change is saved.
    std::string problem() const;
    bool exists(const std::string& key) const;
    // The file as given to open(); empty for an in-memory store.
    const std::filesystem::path& file() const { return file_; }

    // Copies the saved values, as they are on disk, into a new file at `target` (replacing
    // it) with SQLite's online backup; false if the copy could not be made.
    bool back_up_to(const std::filesystem::path& target) const;

    // How long a write waits for another program holding the file before giving up.
    void set_busy_timeout_ms(int ms);
    int busy_timeout_ms() const { return busy_timeout_ms_; }

    // Called each time changes have reached the file (the browser build copies the file on
    // to the browser's lasting storage from here); on the writer's thread when one runs.
    void set_on_saved(std::function<void()> on_saved) { on_saved_ = std::move(on_saved); }

  private:
    struct Db;
    struct Writer;

    Store(std::filesystem::path file, std::unique_ptr<Db> db);
    // Opens the file at `full` for writing, building a new save when there is none, and
    // returns its connection with the saved values; throws as open() does.
    static std::unique_ptr<Db> connect_file(const std::filesystem::path& shown,
                                            const std::filesystem::path& full,
                                            const std::string& vfs,
                                            std::unordered_map<std::string, int>& values);
    // A detached store tries to open its file again; true once it has.
    bool reattach();
    bool reattach(const std::unordered_map<std::string, int>& memory);
    void writer_loop();
    // Waits, within the commit wait, for the writer to have committed write `generation`.
    void wait_for_commit(std::uint64_t generation);
    void clear_problem();
    // Saves `values` in one transaction; on failure records why and returns false.
    bool commit(const std::vector<std::pair<std::string, int>>& values);
    void keep(const std::vector<std::pair<std::string, int>>& values);
    // Records why saving failed, with a log line when the reason is new.
    void note_problem(const std::string& why);

    std::filesystem::path file_;
    std::filesystem::path full_;  // the file's absolute name, for opening it again
    std::string vfs_;
    std::unique_ptr<Db> db_;
    std::atomic<bool> detached_{false};
    // Guards problem_ (read by the game while the writer thread sets it).
    mutable std::mutex problem_mutex_;
    std::unique_ptr<Writer> writer_;
    std::unordered_map<std::string, int> start_values_;  // the values when the writer began
    std::unordered_map<std::string, int> values_;
    // Changes the file has not taken yet, oldest first, one entry per key.
    std::vector<std::pair<std::string, int>> pending_;
    std::string problem_;
    bool keep_failed_writes_ = false;
    std::uint64_t write_count_ = 0;
    // Without a writer thread: every write up to this number is on disk.
    std::uint64_t committed_up_to_ = 0;
    std::optional<QuitAttempt> quit_attempt_;
    int busy_timeout_ms_ = 2000;
    int commit_wait_ms_ = 0;
    // The current 1/60 s of commit waits: when it began and how long its writes have waited.
    std::chrono::steady_clock::time_point wait_window_start_{};
    std::chrono::steady_clock::duration waited_in_window_{};
    std::function<void()> on_saved_;
};

}  // namespace kb
