#pragma once
// The engine log: information and error lines, written to stderr (filtered by level) and
// appended to kerbside.log in the state folder. Tests read back what was logged.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace kb {

enum class LogLevel { Info, Error };

class Log {
  public:
    static Log& get();

    void info(const std::string& message) { write(LogLevel::Info, message); }
    void error(const std::string& message) { write(LogLevel::Error, message); }
    void write(LogLevel level, const std::string& message);

    // Lines below this level are not printed to stderr (the file and memory keep them all).
    void set_console_level(LogLevel level);
    // Appends to this file from now on; an empty path stops file output. Returns false (and
    // logs why to stderr) if the file cannot be opened.
    bool set_file(const std::filesystem::path& file);

    // Every line logged since the last clear, as "INFO message" or "ERROR message".
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    void clear();

  private:
    Log() = default;
    mutable std::mutex mutex_;
    LogLevel console_level_ = LogLevel::Info;
    std::filesystem::path file_;
    std::vector<std::string> lines_;
};

inline void log_info(const std::string& message) {
    Log::get().info(message);
}
inline void log_error(const std::string& message) {
    Log::get().error(message);
}

}  // namespace kb
