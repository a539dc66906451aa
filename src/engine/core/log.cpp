/*
 * Sends each log line to up to three places: an in-memory record, the console and a file. Writes
 * meet in write_line, which holds the mutex while it reads the clocks, passes the line through a
 * separate repeat counter for each output and adds it, unfolded, to the record. The private
 * helpers lock nothing themselves and expect the mutex to be held already, as it is not recursive.
 * Repeats still being counted are written out by a flush, by a change of file and by the
 * destructor.
 */
#include "engine/core/log.h"

#include <ctime>
#include <system_error>
#include <utility>

namespace kb {

namespace {
// The in-memory record is for tests and scripts; cap it so a long play session stays small.
constexpr std::size_t kMaxKeptLines = 20000;

// 3600 -> "3,600".
std::string grouped(long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 3600 that is at i = 1,
        // with three left. The test on i keeps 600 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}
}  // namespace

// Nothing here runs on a timer: a summary comes out only when another line arrives. With the same
// line at 0 s, 1 s and then steadily, the first repeat at 61 s or later reports the count so far
// and becomes repeat one of the next count.
RepeatFolder::Step RepeatFolder::add(const std::string& line, Clock::time_point now) {
    if (has_last_ && line == last_) {
        if (repeats_ > 0 && now - first_repeat_ >= kSummaryEvery) {
            // A line repeating for a long time still shows, once a minute: the repeats so far
            // are reported and this one starts the next count.
            const long before = std::exchange(repeats_, 1);
            first_repeat_ = now;
            return Step{before, false};
        }
        if (repeats_ == 0) {
            first_repeat_ = now;
        }
        ++repeats_;
        return Step{0, false};
    }
    last_ = line;
    has_last_ = true;
    return Step{take_repeats(), true};
}

// The last line is kept while the count goes back to zero, so the same line arriving after a flush
// still counts as a repeat and is not written again.
long RepeatFolder::take_repeats() {
    return std::exchange(repeats_, 0);
}

std::string repeated_text(long repeats) {
    return repeats == 1 ? "\u2026 repeated once" : "\u2026 repeated " + grouped(repeats) + " times";
}

std::string log_time_text(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch() %
                                                                          std::chrono::seconds(1))
                        .count();
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms < 0 ? ms + 1000 : ms));
    return std::string(text, n) + fraction;
}

Log& Log::get() {
    static Log log;
    return log;
}

Log::~Log() {
    std::lock_guard lock(mutex_);
    flush_locked();
    close_file_locked();
}

void Log::write(LogLevel level, const std::string& message) {
    write_line(level, message, true);
}

void Log::write_unprinted(LogLevel level, const std::string& message) {
    write_line(level, message, false);
}

void Log::write_line(LogLevel level, const std::string& message, bool print) {
    const char* tag = level == LogLevel::Error ? "ERROR" : "INFO";
    std::string line = std::string(tag) + " " + message;
    std::lock_guard lock(mutex_);
    // A clock that is not set falls back to the real one. The steady clock times the minute of
    // repeats, so a change of the system date cannot stretch or cut it; the wall clock only stamps
    // lines in the file.
    const auto now = steady_now_ ? steady_now_() : RepeatFolder::Clock::now();
    const auto wall = wall_now_ ? wall_now_() : std::chrono::system_clock::now();
    // The level is tested before the folder sees the line, so a line that is not printed neither
    // counts as a repeat nor ends a run. The console's counts can therefore differ from the
    // file's.
    if (print && console_ && level >= console_level_) {
        const RepeatFolder::Step step = console_folder_.add(line, now);
        if (step.repeats_before > 0) {
            print_console(repeated_text(step.repeats_before), level);
        }
        if (step.write) {
            print_console(line, level);
        }
    }
    if (out_ != nullptr) {
        const RepeatFolder::Step step = file_folder_.add(line, now);
        if (step.repeats_before > 0) {
            // The summary bears the time of the last repeat, not that of the line that ended the
            // run.
            write_file(repeated_text(step.repeats_before), last_repeat_at_);
        }
        if (step.write) {
            write_file(line, wall);
        } else {
            // This also covers the repeat that let a summary out, since it is the first of the
            // next count.
            last_repeat_at_ = wall;
        }
    }
    // At 20,000 lines the oldest 10,000 go in one erase, which spares shifting the whole vector
    // for each new line. What reads the record back sees only the lines still kept.
    if (lines_.size() >= kMaxKeptLines) {
        lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 2);
    }
    lines_.push_back(std::move(line));
}

void Log::print_console(const std::string& line, LogLevel level) {
#ifdef __EMSCRIPTEN__
    // The page's console shows stderr as errors: only errors go there.
    std::fprintf(level == LogLevel::Error ? stderr : stdout, "kerbside: %s\n", line.c_str());
#else
    (void)level;
    std::fprintf(stderr, "kerbside: %s\n", line.c_str());
#endif
}

void Log::write_file(const std::string& text, std::chrono::system_clock::time_point when) {
    const std::string line = log_time_text(when) + " " + text + "\n";
    // The size is checked before writing: with a limit of 1,048,576 bytes and 1,048,500 in the
    // file, a 100-byte line goes to a fresh one. An empty file takes a line of any length, since
    // rotating would gain no room.
    if (file_bytes_ > 0 && file_bytes_ + line.size() > limits_.max_bytes) {
        rotate_file();
        if (out_ == nullptr) {
            return;
        }
    }
    // Each line reaches the file at once, so a crash loses none of what led to it.
    if (std::fputs(line.c_str(), out_) >= 0 && std::fflush(out_) == 0) {
        file_bytes_ += line.size();
    }
}

void Log::rotate_file() {
    std::fclose(out_);
    out_ = nullptr;
    std::error_code ec;
    const auto numbered = [this](int n) {
        return std::filesystem::path(file_.string() + "." + std::to_string(n));
    };
    if (limits_.kept_files > 0) {
        std::filesystem::remove(numbered(limits_.kept_files), ec);
        // Runs from the oldest down so that no rename lands on a file still to be moved: with
        // three kept, .3 is deleted, .2 becomes .3, then .1 becomes .2.
        for (int n = limits_.kept_files - 1; n >= 1; --n) {
            std::filesystem::rename(numbered(n), numbered(n + 1), ec);
        }
        // Each call overwrites ec, so numbered files that do not exist yet do no harm above, and
        // only the result of this rename picks the open mode below.
        std::filesystem::rename(file_, numbered(1), ec);
    }
    // With no old files kept (or when the rename failed) the file starts again empty.
    out_ = std::fopen(file_.c_str(), limits_.kept_files > 0 && !ec ? "a" : "w");
    file_bytes_ = 0;
    if (out_ == nullptr) {
        // Printed directly, because logging it would lock the mutex this thread already holds.
        std::fprintf(stderr, "kerbside: cannot write the log file %s any more\n", file_.c_str());
        file_.clear();
    }
}

void Log::set_console_level(LogLevel level) {
    std::lock_guard lock(mutex_);
    console_level_ = level;
}

void Log::set_console(bool on) {
    std::lock_guard lock(mutex_);
    console_ = on;
}

bool Log::set_file(const std::filesystem::path& file, LogFileLimits limits) {
    std::lock_guard lock(mutex_);
    // Pending repeats belong to the old file, so they are written before it closes.
    flush_locked();
    close_file_locked();
    if (file.empty()) {
        return true;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    out_ = std::fopen(file.c_str(), "a");
    if (out_ == nullptr) {
        std::fprintf(stderr, "kerbside: cannot write the log file %s\n", file.c_str());
        return false;
    }
    file_ = file;
    limits_ = limits;
    const auto size = std::filesystem::file_size(file, ec);
    // Lines are appended, so what the file already holds counts toward its limit.
    file_bytes_ = ec ? 0 : size;
    // A fresh folder makes sure the first line is written to the new file even when it equals the
    // last one in the old file.
    file_folder_ = RepeatFolder{};
    return true;
}

std::filesystem::path Log::file() const {
    std::lock_guard lock(mutex_);
    return out_ != nullptr ? file_ : std::filesystem::path();
}

void Log::flush() {
    std::lock_guard lock(mutex_);
    flush_locked();
}

void Log::flush_locked() {
    if (const long repeats = console_folder_.take_repeats(); repeats > 0) {
        print_console(repeated_text(repeats), LogLevel::Info);
    }
    // The count is taken before the file is tested, so it is forgotten even when there is no file.
    if (const long repeats = file_folder_.take_repeats(); repeats > 0 && out_ != nullptr) {
        write_file(repeated_text(repeats), last_repeat_at_);
    }
}

void Log::close_file_locked() {
    if (out_ != nullptr) {
        std::fclose(out_);
        out_ = nullptr;
    }
    file_.clear();
}

// Both clocks are called with the mutex held, so they must not log anything themselves.
void Log::set_clocks(std::function<RepeatFolder::Clock::time_point()> steady,
                     std::function<std::chrono::system_clock::time_point()> wall) {
    std::lock_guard lock(mutex_);
    steady_now_ = std::move(steady);
    wall_now_ = std::move(wall);
}

std::vector<std::string> Log::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool Log::contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::size_t Log::count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const std::string& line : lines_) {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Only the record is emptied. The folders remember their last line, so logging it again adds it to
// the record but still counts as a repeat in the outputs.
void Log::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace kb
