#include "engine/core/log.h"

#include <cstdio>
#include <fstream>

namespace kb {

namespace {
// The in-memory record is for tests and scripts; cap it so a long play session stays small.
constexpr std::size_t kMaxKeptLines = 20000;
}  // namespace

Log& Log::get() {
    static Log log;
    return log;
}

void Log::write(LogLevel level, const std::string& message) {
    const char* tag = level == LogLevel::Error ? "ERROR" : "INFO";
    std::string line = std::string(tag) + " " + message;
    std::lock_guard lock(mutex_);
    if (level >= console_level_) {
#ifdef __EMSCRIPTEN__
        // The page's console shows stderr as errors: only errors go there.
        std::fprintf(level == LogLevel::Error ? stderr : stdout, "kerbside: %s\n", line.c_str());
#else
        std::fprintf(stderr, "kerbside: %s\n", line.c_str());
#endif
    }
    if (!file_.empty()) {
        std::ofstream out(file_, std::ios::app);
        if (out) {
            out << line << '\n';
        }
    }
    if (lines_.size() >= kMaxKeptLines) {
        lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 2);
    }
    lines_.push_back(std::move(line));
}

void Log::set_console_level(LogLevel level) {
    std::lock_guard lock(mutex_);
    console_level_ = level;
}

bool Log::set_file(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    file_.clear();
    if (file.empty()) {
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app);
    if (!out) {
        std::fprintf(stderr, "kerbside: cannot write the log file %s\n", file.c_str());
        return false;
    }
    file_ = file;
    return true;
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

void Log::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace kb
