// The game killed at each step of a first start and of a restore: the next start always
// opens the progress (or a new save on a first start) and never loses a finish.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/store/progress_file.h"
#include "engine/store/save_files.h"
#include "engine/store/store.h"
#include "store/file_bytes.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using store_detail::kFirstStartSteps;
using test::read_bytes;
using test::write_bytes;

// How one start of the game ended.
struct Ended {
    bool killed = false;  // by SIGKILL, at the step asked for
    int code = -1;        // the exit code otherwise
};

class KillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() /
                ("kerbside-kill-" + std::to_string(random()) + std::to_string(random()));
        dir_ = root_ / "data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // One headless start of the game on the data folder, killed at `step` if one is named.
    Ended start(const std::string& step = {}) const {
        // exec: the shell becomes the game, so its kill is seen here as a kill.
        std::string command = "exec env XDG_STATE_HOME='" + (root_ / "state").string() + "' ";
        if (!step.empty()) {
            command += std::string(store_detail::kKillAtVariable) + "='" + step + "' ";
        }
        command += std::string(KERBSIDE_BINARY) +
                   " --headless --frames 2 --log-level error --data-dir '" + dir_.string() +
                   "' 2>/dev/null";
        const int status = std::system(command.c_str());
        Ended ended;
        ended.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return ended;
    }

    fs::path save() const { return dir_ / kProgressFileName; }

    // A save with cash 200 whose two backups hold cash 200 and 100, then damaged past its
    // first page; returns the damaged bytes.
    std::string make_damaged_save_with_backups() {
        Store::open(save())->write("cash", 100);
        EXPECT_EQ(start().code, 0);  // backup 1: 100
        Store::open(save())->write("cash", 200);
        EXPECT_EQ(start().code, 0);  // backups: 200, 100
        {
            auto store = Store::open(save());
            for (int i = 0; i < 300; ++i) {
                store->write("key" + std::to_string(i), i);  // several pages to damage
            }
        }
        std::string bytes = read_bytes(save());
        EXPECT_GT(bytes.size(), 8192u);
        for (std::size_t i = 4096; i < bytes.size(); i += 3) {
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        }
        write_bytes(save(), bytes);
        return bytes;
    }

    std::vector<fs::path> kept_aside(const std::string& why) const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("progress.sqlite." + why + "-") && !name.ends_with("-wal")) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    fs::path root_;
    fs::path dir_;
};

TEST_F(KillTest, AKillAtEveryStepOfTheFirstStartLeavesAFolderTheNextStartOpens) {
    for (const char* step : kFirstStartSteps) {
        SCOPED_TRACE(step);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ASSERT_TRUE(start(step).killed) << "the first start never reached the step";
        const Ended next = start();
        EXPECT_EQ(next.code, 0);
        EXPECT_FALSE(fs::exists(store_detail::temporary_save(save())));
        auto store = Store::open(save());
        EXPECT_EQ(store->read("Main"), 1) << "the boot scene's values were saved";
    }
}

TEST_F(KillTest, AKillAtEveryStepOfARestoreLosesNoProgress) {
    struct Case {
        std::string name;
        std::vector<std::string> steps;
        bool damaged;  // else the save is deleted
    };
    const std::vector<Case> cases = {
        {"damaged save",
         {"restore:copied", "restore:checked", "aside:kept", "aside:log-moved", "restore:swapped",
          "restore:done"},
         true},
        {"deleted save",
         {"restore:copied", "restore:checked", "restore:swapped", "restore:done"},
         false},
    };
    for (const Case& c : cases) {
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(c.name + ", killed at " + step);
            std::error_code ec;
            fs::remove_all(dir_, ec);
            const std::string damaged = make_damaged_save_with_backups();
            if (!c.damaged) {
                fs::remove(save());
                fs::remove(save().string() + "-wal", ec);
            }
            ASSERT_TRUE(start(step).killed) << "the restore never reached the step";
            if (c.damaged) {
                EXPECT_TRUE(fs::exists(save())) << "the folder was left without a save";
            }
            EXPECT_EQ(start().code, 0);
            EXPECT_EQ(Store::open(save())->read("cash"), 200);
            EXPECT_EQ(Store::open(backup_file(dir_, 1))->read("cash"), 200)
                << "the good backup was pushed out";
            if (c.damaged) {
                const auto aside = kept_aside("damaged");
                ASSERT_FALSE(aside.empty());
                EXPECT_TRUE(read_bytes(aside.front()) == damaged) << "the damaged save is kept";
            }
        }
    }
}

TEST_F(KillTest, AMissingOrEmptySaveWithGoodBackupsIsRestoredAndSaid) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "missing");
        std::error_code ec;
        fs::remove_all(dir_, ec);
        make_damaged_save_with_backups();
        fs::remove(save());
        if (empty) {
            write_bytes(save(), "");
        }
        OpenedProgress p = open_progress(dir_);
        EXPECT_THAT(p.notice, ::testing::HasSubstr("backup has been restored"));
        EXPECT_EQ(p.store->read("cash"), 200);
        p.store.reset();
        EXPECT_EQ(Store::open(backup_file(dir_, 1))->read("cash"), 200);
    }
}

TEST_F(KillTest, ASaveLeftWithNoTableByAnEarlierFirstStartIsKeptAsideAndReplaced) {
    // What a first start killed before its table was committed used to leave: a database
    // switched to its log, with no table and no id.
    fs::create_directories(dir_);
    write_bytes(save(), "");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(save().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_GT(fs::file_size(save()), 0u);
    const std::string left = read_bytes(save());

    EXPECT_EQ(start().code, 0);
    const auto aside = kept_aside("unfinished");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(read_bytes(aside[0]) == left);
    EXPECT_EQ(Store::open(save())->read("Main"), 1);
}

}  // namespace
}  // namespace kb
