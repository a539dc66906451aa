#pragma once
// The engine log: information and error lines, kept in memory (the log record that tests and
// scripts read back), printed to stderr (filtered by level) and written to a log file.
//
// The record keeps every line each time it is logged. The file and stderr stay small: a line
// just like the one before is counted instead of written, and the count follows as
// "… repeated 3,600 times" when another line comes, when a minute of repeats has gone by, and
// when the log closes. The file is kept open, each of its lines starts with the local date and
// time, and it rotates once it would pass `LogFileLimits::max_bytes`: kerbside.log becomes
// kerbside.log.1, the older ones move up one, and the oldest beyond `kept_files` is deleted.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kb {

enum class LogLevel { Info, Error };

struct LogFileLimits {
    std::uintmax_t max_bytes = 1024 * 1024;  // 1 MiB a file
    int kept_files = 3;                      // kerbside.log.1 to .3 beside the current one
};

// Counts a line that repeats the one before instead of letting it through. One per output.
class RepeatFolder {
  public:
    using Clock = std::chrono::steady_clock;
    // A summary of the repeats is let out at least this often while they go on.
    static constexpr std::chrono::seconds kSummaryEvery{60};

    struct Step {
        long repeats_before = 0;  // repeats of the previous line to report before this one
        bool write = true;        // whether this line itself is written
    };
    Step add(const std::string& line, Clock::time_point now);
    // The repeats not yet reported (and forgets them).
    long take_repeats();

  private:
    std::string last_;
    bool has_last_ = false;
    long repeats_ = 0;
    Clock::time_point first_repeat_{};
};

// "… repeated once", "… repeated 3,600 times".
std::string repeated_text(long repeats);
// "2026-12-25 09:46:27.123", in local time.
std::string log_time_text(std::chrono::system_clock::time_point when);

class Log {
  public:
    static Log& get();
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log();

    void info(const std::string& message) { write(LogLevel::Info, message); }
    void error(const std::string& message) { write(LogLevel::Error, message); }
    void write(LogLevel level, const std::string& message);
    // To the record and the file but not stderr, for a message its caller prints in its own
    // words.
    void write_unprinted(LogLevel level, const std::string& message);

    // Lines below this level are not printed to stderr (the file and memory keep them all).
    void set_console_level(LogLevel level);
    // Whether lines are printed to stderr at all (tests of the log itself turn it off).
    void set_console(bool on);
    // Writes to this file from now on (appending to what is there); an empty path stops file
    // output. Returns false (and says why on stderr) if the file cannot be opened.
    bool set_file(const std::filesystem::path& file, LogFileLimits limits = {});
    // The file written to; empty when there is none.
    std::filesystem::path file() const;
    // Writes out the repeats not yet reported, to the file and stderr.
    void flush();
    // The clocks the log reads (tests drive time by hand).
    void set_clocks(std::function<RepeatFolder::Clock::time_point()> steady,
                    std::function<std::chrono::system_clock::time_point()> wall);

    // Every line logged since the last clear, as "INFO message" or "ERROR message".
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    // How many lines of the record hold `text`.
    std::size_t count(const std::string& text) const;
    void clear();

  private:
    void write_line(LogLevel level, const std::string& message, bool print);
    void print_console(const std::string& line, LogLevel level);
    void write_file(const std::string& text, std::chrono::system_clock::time_point when);
    void rotate_file();
    void flush_locked();
    void close_file_locked();

    mutable std::mutex mutex_;
    LogLevel console_level_ = LogLevel::Info;
    bool console_ = true;
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    std::uintmax_t file_bytes_ = 0;
    LogFileLimits limits_;
    RepeatFolder file_folder_;
    RepeatFolder console_folder_;
    std::chrono::system_clock::time_point last_repeat_at_{};
    std::function<RepeatFolder::Clock::time_point()> steady_now_;
    std::function<std::chrono::system_clock::time_point()> wall_now_;
    std::vector<std::string> lines_;
};

inline void log_info(const std::string& message) {
    Log::get().info(message);
}
inline void log_error(const std::string& message) {
    Log::get().error(message);
}

}  // namespace kb
