#pragma once
// The analytics stand-in: custom events with a name and named 32-bit integer parameters,
// each appended as one JSON line to analytics.jsonl in the data folder, e.g.
//   {"event":"level_start","params":{"level_index":3},"time":"2024-05-01T10:00:00Z"}
// The events of this run are also kept in memory.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"

namespace kb {

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::int32_t> params;
};

enum class AnalyticsResult { Ok, InvalidData, WriteFailed };

class Analytics : public EngineSystem {
  public:
    // Events go to `file`; an empty path keeps them in memory only.
    explicit Analytics(std::filesystem::path file) : file_(std::move(file)) {}

    // An empty event name is invalid data and is not sent. A file that cannot be written is
    // logged and reported, and the event is kept in memory all the same.
    AnalyticsResult custom_event(const std::string& name,
                                 const std::map<std::string, std::int32_t>& params = {});

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
    std::vector<AnalyticsEvent> events_;
};

// Reads an events file back; lines that are not events are skipped.
std::vector<AnalyticsEvent> read_analytics_file(const std::filesystem::path& file);

}  // namespace kb
