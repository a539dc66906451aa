#pragma once
// Saved progress: named whole numbers (cash, unlocked levels, settings...) kept in one small
// database file. Every value is read from memory; every write reaches the file before it
// returns, so a crash or power cut never loses progress the player has already seen saved.
#include <filesystem>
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

class Store {
  public:
    // Opens the progress file, creating it (and its folders) when missing. A file that is not
    // a progress file is left untouched and reported as a StoreOpenError.
    static std::unique_ptr<Store> open(const std::filesystem::path& file);
    // A store that lives only as long as the object: for tests and headless runs.
    static std::unique_ptr<Store> open_in_memory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Keys are exact, case-sensitive text. A key never written reads 0.
    int read(const std::string& key) const;
    // Saves the value to the file before returning; throws StoreWriteError if it could not.
    void write(const std::string& key, int value);
    // Saves several values in one transaction: either all of them reach the file, or none
    // does and StoreWriteError is thrown with every value as it was (a purchase takes the
    // cash and records the car together, never one without the other).
    void write_all(const std::vector<std::pair<std::string, int>>& values);
    bool exists(const std::string& key) const;
    // The file as given to open(); empty for an in-memory store.
    const std::filesystem::path& file() const { return file_; }

    // How long a write waits for another program holding the file before giving up.
    void set_busy_timeout_ms(int ms);

  private:
    struct Db;

    Store(std::filesystem::path file, std::unique_ptr<Db> db);

    std::filesystem::path file_;
    std::unique_ptr<Db> db_;
    std::unordered_map<std::string, int> values_;
};

}  // namespace kb
