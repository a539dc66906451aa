/*
 * Each event goes into memory first and then, if a path is set, to the end of the file as one JSON
 * line. The file is opened anew for every event, so no stream is held between calls.
 * `read_analytics_file` is the tolerant inverse: it rebuilds names and integer parameters and
 * ignores the time.
 */
#include "engine/analytics/analytics.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"

namespace kb {

namespace {

std::string utc_now() {
    // The result, such as 2024-05-01T10:00:00Z, takes 20 characters and a terminator, which fits
    // the buffer of 32.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

AnalyticsResult Analytics::custom_event(const std::string& name,
                                        const std::map<std::string, std::int32_t>& params) {
    if (name.empty()) {
        log_error("Analytics event without a name not sent");
        return AnalyticsResult::InvalidData;
    }
    events_.push_back({name, params});
    if (file_.empty()) {
        return AnalyticsResult::Ok;
    }
    nlohmann::json line{{"event", name}, {"params", params}, {"time", utc_now()}};
    std::error_code ec;
    if (file_.has_parent_path()) {
        // `ec` only keeps this from throwing; a folder that could not be made shows up as a failed
        // stream below.
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    std::ofstream out(file_, std::ios::app);
    // Replacement of invalid UTF-8 keeps a bad name from losing the whole line.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Buffered output can fail as late as the flush, so the stream is tested after it.
    out.flush();
    if (!out) {
        log_error("Could not write the analytics event '" + name + "' to " + file_.string());
        return AnalyticsResult::WriteFailed;
    }
    return AnalyticsResult::Ok;
}

std::vector<AnalyticsEvent> read_analytics_file(const std::filesystem::path& file) {
    std::vector<AnalyticsEvent> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a broken or half-written line gives a discarded value and is
        // skipped.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string()) {
            continue;
        }
        AnalyticsEvent e;
        e.name = j["event"].get<std::string>();
        if (j.contains("params") && j["params"].is_object()) {
            for (const auto& [key, value] : j["params"].items()) {
                // A parameter such as 2.5 or a string is dropped, while its event is kept.
                if (value.is_number_integer()) {
                    e.params[key] = value.get<std::int32_t>();
                }
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace kb
