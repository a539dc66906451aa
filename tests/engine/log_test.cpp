// The log file: repeated lines folded into a count, a time on every line, the file kept open,
// and rotation at its size limit; the in-memory record keeps every line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace kb::test {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty list, not an error.
std::vector<std::string> read_lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The text of a file line after its date and time.
std::string body(const std::string& line) {
    // The date takes 10 characters, a space 1, the time with milliseconds 12 and another space 1,
    // so the text starts at 24. A line no longer than that comes back whole.
    return line.size() > 24 ? line.substr(24) : line;
}

// The count of a "… repeated N times" line; none for another line.
std::optional<long> repeats_in(const std::string& line) {
    // Group 1 is "once" or the whole of "3,600 times"; group 2 is just the digits with their
    // commas.
    static const std::regex pattern("\u2026 repeated (once|([0-9,]+) times)$");
    std::smatch m;
    const std::string text = body(line);
    if (!std::regex_match(text, m, pattern)) {
        return std::nullopt;
    }
    if (m[1] == "once") {
        return 1;
    }
    std::string digits = m[2];
    // Without this, stol would stop at the first comma and read "3,600" as 3.
    std::erase(digits, ',');
    return std::stol(digits);
}

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kerbside-log-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        file = dir / "kerbside.log";
        log.emplace();
        log->set_console(false);
        // A clock the test moves: a frame of 1/60 s per line unless a test says otherwise.
        log->set_clocks([this] { return steady; }, [this] { return wall; });
    }
    void TearDown() override {
        // Closing the log first writes its pending repeats before the folder goes, and ends the
        // clock callbacks while steady and wall still exist.
        log.reset();
        std::filesystem::remove_all(dir);
    }
    // Both clocks move before the line is logged, so the first stamp is one step in. The default
    // is 1/60 s rounded up: 3,600 steps make 60.0000012 s, just past a minute.
    void frame(const std::string& message, std::chrono::nanoseconds step = 16'666'667ns) {
        steady += step;
        wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
        log->info(message);
    }

    std::filesystem::path dir;
    std::filesystem::path file;
    // Optional, so a test can close the log early and read the finished file.
    std::optional<Log> log;
    std::chrono::steady_clock::time_point steady{};
    std::chrono::system_clock::time_point wall = std::chrono::system_clock::now();
};

TEST_F(LogFile, RepeatsAreCountedInTheFileAndKeptWholeInTheRecord) {
    ASSERT_TRUE(log->set_file(file));
    frame("Settings read");
    // The first of the six is written and the other five are held as a count, which the error line
    // then pushes out ahead of itself.
    for (int i = 0; i < 6; ++i) {
        frame("buyyy");
    }
    log->error("buyyy");  // another level is another line
    frame("Stopped");
    frame("Stopped");
    frame("Stopped");
    log.reset();  // closing writes out the repeats still pending

    std::vector<std::string> bodies;
    for (const std::string& line : read_lines(file)) {
        bodies.push_back(body(line));
    }
    const std::vector<std::string> expected = {
        "INFO Settings read", "INFO buyyy",   "\u2026 repeated 5 times",
        "ERROR buyyy",        "INFO Stopped", "\u2026 repeated 2 times",
    };
    EXPECT_EQ(bodies, expected);
}

TEST_F(LogFile, ALineRepeatedEveryFrameReportsItsCountOnceAMinuteAndNothingIsLost) {
    ASSERT_TRUE(log->set_file(file));
    // That is 10,900 lines: the first in full, three counts of 3,600 and the last 99 written by
    // the flush, so 1 + 10,800 + 99 in five lines of the file.
    constexpr long kFrames = 60 * 60 * 3 + 100;  // three minutes and a bit at 60 frames a second
    for (long i = 0; i < kFrames; ++i) {
        frame("buyyy");
    }
    EXPECT_EQ(log->count("INFO buyyy"), static_cast<std::size_t>(kFrames));
    log->flush();
    const std::vector<std::string> lines = read_lines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(body(lines[0]), "INFO buyyy");
    long counted = 1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::optional<long> n = repeats_in(lines[i]);
        ASSERT_TRUE(n) << lines[i];
        counted += *n;
    }
    EXPECT_EQ(counted, kFrames);
    EXPECT_LE(lines.size(), 5u) << "one line and a count a minute";
    EXPECT_EQ(body(lines[1]), "\u2026 repeated 3,600 times");
}

TEST_F(LogFile, EveryLineStartsWithTheLocalDateAndTime) {
    ASSERT_TRUE(log->set_file(file));
    frame("one");
    frame("one");
    // A different line releases the count held for "one", so the file has three lines, the middle
    // one reading "repeated once".
    frame("two");
    const std::regex stamp("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} .+");
    const std::vector<std::string> lines = read_lines(file);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, stamp)) << line;
    }
    // Three steps have passed since the start and the first line was stamped after one, so its
    // time is two steps back from wall.
    EXPECT_EQ(lines[0].substr(0, 23), log_time_text(wall - 2 * 16'666'667ns).substr(0, 23));
}

TEST_F(LogFile, TheFileIsKeptOpenNotOpenedAgainForEachLine) {
    ASSERT_TRUE(log->set_file(file));
    frame("before");
    const auto moved = dir / "moved.log";
    // An open handle follows its file through a rename, so "after" lands in the moved file;
    // opening by name again would have made a new kerbside.log.
    std::filesystem::rename(file, moved);
    frame("after");
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::vector<std::string> lines = read_lines(moved);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(body(lines[1]), "INFO after");
}

TEST_F(LogFile, TheFileRotatesAtItsSizeKeepingTheNewestOldFiles) {
    const LogFileLimits limits{300, 2};
    ASSERT_TRUE(log->set_file(file, limits));
    constexpr int kLines = 60;
    for (int i = 0; i < kLines; ++i) {
        frame("line " + std::to_string(i));
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "kerbside.log.1"));
    EXPECT_TRUE(std::filesystem::exists(dir / "kerbside.log.2"));
    EXPECT_FALSE(std::filesystem::exists(dir / "kerbside.log.3"));
    // Oldest first, the files hold an unbroken run of the newest lines, each within the limit.
    std::vector<std::string> kept;
    for (const auto& f : {dir / "kerbside.log.2", dir / "kerbside.log.1", file}) {
        EXPECT_LE(std::filesystem::file_size(f), limits.max_bytes) << f;
        for (const std::string& line : read_lines(f)) {
            kept.push_back(body(line));
        }
    }
    ASSERT_FALSE(kept.empty());
    // With 20 lines kept, first is 40 and the texts must run from 40 to 59 without a gap.
    const int first = kLines - static_cast<int>(kept.size());
    EXPECT_GT(first, 0) << "the oldest lines have been let go";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i], "INFO line " + std::to_string(first + static_cast<int>(i)));
    }
}

TEST_F(LogFile, AFileAlreadyPastItsLimitIsRotatedAtTheFirstLine) {
    std::filesystem::create_directories(dir);
    {
        // The inner scope closes the stream, so all 501 bytes are written out before the log opens
        // the file.
        std::ofstream old(file);
        old << std::string(500, 'x') << '\n';
    }
    ASSERT_TRUE(log->set_file(file, LogFileLimits{300, 3}));
    frame("new run");
    ASSERT_EQ(read_lines(file).size(), 1u);
    EXPECT_EQ(body(read_lines(file)[0]), "INFO new run");
    EXPECT_EQ(read_lines(dir / "kerbside.log.1"), std::vector<std::string>{std::string(500, 'x')});
}

TEST_F(LogFile, AFileThatCannotBeOpenedIsRefusedAndTheRecordGoesOn) {
    std::filesystem::create_directories(file);  // a folder where the file should be
    EXPECT_FALSE(log->set_file(file));
    EXPECT_TRUE(log->file().empty());
    frame("still here");
    EXPECT_TRUE(log->contains("INFO still here"));
}

// One is written as "once", and commas come in from four digits on, so 999 has none and 1,234,567
// has two.
TEST(LogRepeatText, CountsAreWrittenForPeople) {
    struct Case {
        long repeats;
        const char* text;
    };
    for (const Case& c :
         {Case{1, "\u2026 repeated once"}, Case{2, "\u2026 repeated 2 times"},
          Case{999, "\u2026 repeated 999 times"}, Case{3600, "\u2026 repeated 3,600 times"},
          Case{1234567, "\u2026 repeated 1,234,567 times"}}) {
        EXPECT_EQ(repeated_text(c.repeats), c.text);
    }
}

}  // namespace
}  // namespace kb::test
