// Analytics events: appended as JSON lines to the data folder and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/analytics/analytics.h"

namespace kb {
namespace {

// Records analytics events through a file in a temporary folder and checks the result code, the
// list in memory and what can be read back. An accepted event goes both into events() and onto the
// end of the file. A failed write still keeps the event in memory, whereas an event without a name
// is refused and not kept.
TEST(Analytics, EventsRoundTripThroughTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / "kerbside-analytics-test";
    std::filesystem::remove_all(dir);
    // Nothing here creates the "data" folder, so the first Ok also shows that Analytics makes it.
    const auto file = dir / "data" / "analytics.jsonl";
    {
        Analytics analytics(file);
        EXPECT_EQ(analytics.custom_event("level_start", {{"level_index", 3}}), AnalyticsResult::Ok);
        EXPECT_EQ(
            analytics.custom_event("odd \"name\"\n", {{"min", INT32_MIN}, {"max", INT32_MAX}}),
            AnalyticsResult::Ok);
        EXPECT_EQ(analytics.custom_event(""), AnalyticsResult::InvalidData);
        EXPECT_EQ(analytics.events().size(), 2u);
    }
    // The first object is gone, so its two events can come only from the file.
    Analytics later(file);  // a second run appends
    later.custom_event("level_start", {{"level_index", 0}});
    std::ofstream(file, std::ios::app) << "not json\n";

    const std::vector<AnalyticsEvent> back = read_analytics_file(file);
    // Two events from the first object and one from the second; the line that is not JSON is
    // skipped without spoiling the others.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].name, "level_start");
    EXPECT_EQ(back[0].params, (std::map<std::string, std::int32_t>{{"level_index", 3}}));
    EXPECT_EQ(back[1].name, "odd \"name\"\n");
    EXPECT_EQ(back[1].params.at("min"), INT32_MIN);
    EXPECT_EQ(back[1].params.at("max"), INT32_MAX);
    EXPECT_EQ(back[2].params.at("level_index"), 0);
    std::filesystem::remove_all(dir);
}

TEST(Analytics, AnUnwritableFileIsReportedAndTheEventKept) {
    const auto dir = std::filesystem::temp_directory_path() / "kerbside-analytics-blocked";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "analytics.jsonl");  // a folder where the file goes
    Analytics analytics(dir / "analytics.jsonl");
    EXPECT_EQ(analytics.custom_event("level_start", {{"level_index", 1}}),
              AnalyticsResult::WriteFailed);
    EXPECT_EQ(analytics.events().size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb
