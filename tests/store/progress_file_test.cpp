// Starting on a data folder: backups after each good start, a damaged save moved aside and
// the newest good backup restored, and one game per folder.
#include "engine/store/progress_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/store/data_folder_lock.h"
#include "engine/store/store.h"
#include "store/failing_vfs.h"
#include "store/file_bytes.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using test::read_bytes;
using test::write_bytes;

class ProgressFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("kerbside-progress-" + std::to_string(random()) + std::to_string(random()));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // One start of the game that sets `cash` and ends.
    void play_once(int cash) {
        OpenedProgress p = open_progress(dir_);
        EXPECT_EQ(p.notice, "");
        p.store->write("cash", cash);
    }
    // Breaks the pages after the first of the save (the header and application id stay).
    void damage_save() {
        const fs::path file = dir_ / kProgressFileName;
        std::string bytes = read_bytes(file);
        ASSERT_GT(bytes.size(), 4096u);
        for (std::size_t i = 4096; i < bytes.size(); i += 3) {
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        }
        write_bytes(file, bytes);
    }
    std::vector<fs::path> damaged_files() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with("progress.sqlite.damaged-")) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    fs::path dir_;
};

TEST_F(ProgressFileTest, EachGoodStartKeepsTheLastTwoCopies) {
    play_once(100);       // a new save holds nothing: no backup is made of it
    play_once(200);       // backup: 100
    play_once(300);       // backups: 200, 100
    open_progress(dir_);  // backups: 300, 200
    EXPECT_EQ(Store::open(backup_file(dir_, 1))->read("cash"), 300);
    EXPECT_EQ(Store::open(backup_file(dir_, 2))->read("cash"), 200);
    EXPECT_FALSE(fs::exists(backup_file(dir_, 3)));
}

TEST_F(ProgressFileTest, ADamagedSaveIsMovedAsideAndTheNewestGoodBackupRestored) {
    play_once(100);
    play_once(200);
    play_once(300);  // backups: 200, 100
    {
        auto store = Store::open(dir_ / kProgressFileName);
        for (int i = 0; i < 300; ++i) {
            store->write("key" + std::to_string(i), i);  // enough to fill several pages
        }
    }
    damage_save();
    const std::string damaged = read_bytes(dir_ / kProgressFileName);
    // The newest backup is damaged too: the one before it is used.
    write_bytes(backup_file(dir_, 1), "not a database");

    OpenedProgress p = open_progress(dir_);
    EXPECT_THAT(p.notice, HasSubstr("damaged"));
    EXPECT_THAT(p.notice, HasSubstr("restored"));
    EXPECT_EQ(p.store->read("cash"), 100);
    const auto aside = damaged_files();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(read_bytes(aside[0]) == damaged) << "the damaged save is kept as it was";
    EXPECT_THAT(p.notice, HasSubstr(aside[0].filename().string()));
}

TEST_F(ProgressFileTest, ADamagedSaveWithNoBackupStartsANewOneAndKeepsTheOld) {
    {
        auto store = Store::open(dir_ / kProgressFileName);
        for (int i = 0; i < 300; ++i) {
            store->write("key" + std::to_string(i), i);
        }
    }
    damage_save();
    OpenedProgress p = open_progress(dir_);
    EXPECT_THAT(p.notice, HasSubstr("new save"));
    EXPECT_FALSE(p.store->exists("key1"));
    EXPECT_EQ(damaged_files().size(), 1u);
}

TEST_F(ProgressFileTest, ANewEmptySaveNeverPushesOutAGoodBackup) {
    open_progress(dir_);
    EXPECT_FALSE(fs::exists(backup_file(dir_, 1))) << "a save holding nothing is not copied";
    play_once(100);
    play_once(200);  // backup: 100
    // The save is lost and its backup cannot be read back as progress: a new save starts,
    // and the one backup that is left stays as it was, however often the game starts.
    fs::remove(dir_ / kProgressFileName);
    const std::string kept = read_bytes(backup_file(dir_, 1));
    write_bytes(backup_file(dir_, 1), "not a database");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(open_progress(dir_).store->empty());
    }
    write_bytes(backup_file(dir_, 1), kept);
    OpenedProgress p = open_progress(dir_);
    EXPECT_EQ(p.store->read("cash"), 100) << "the empty save was replaced by the backup";
}

TEST_F(ProgressFileTest, AFullDiskAtTheFirstStartRunsOnInMemoryProgress) {
    test::FailingVfs vfs;
    vfs.set_full(true);
    OpenedProgress p = open_progress(dir_, test::FailingVfs::kName);
    ASSERT_TRUE(p.store);
    EXPECT_TRUE(p.store->is_detached());
    EXPECT_TRUE(p.store->has_pending()) << "the save notice shows";
    EXPECT_EQ(p.store->problem(), "the disk is full");
    EXPECT_FALSE(fs::exists(dir_ / kProgressFileName));
    p.store->set_keep_failed_writes(true);
    p.store->write("cash", 300);
    p.store->write_all({{"cash", 0}, {"buy2", 1}});
    EXPECT_EQ(p.store->read("buy2"), 1);
    EXPECT_FALSE(p.store->retry_pending()) << "a retry on a full disk is no success";
    EXPECT_EQ(p.store->pending_keys(), (std::vector<std::string>{"cash", "buy2"}));

    vfs.set_full(false);
    EXPECT_TRUE(p.store->retry_pending());
    EXPECT_FALSE(p.store->has_pending());
    p.store.reset();
    auto reopened = Store::open(dir_ / kProgressFileName);
    EXPECT_EQ(reopened->read("cash"), 0);
    EXPECT_EQ(reopened->read("buy2"), 1);
}

TEST_F(ProgressFileTest, AFullDiskAtStartKeepsTheSavedValuesAndWritesThemBack) {
    play_once(500);
    open_progress(dir_);  // backup: 500
    test::FailingVfs vfs;
    // The save exists, but the disk refuses opening it for writing: its checked values are
    // played on, and the file is never replaced by a state the game was not in.
    fs::remove(dir_ / kProgressFileName);
    vfs.set_full(true);
    OpenedProgress p = open_progress(dir_, test::FailingVfs::kName);
    EXPECT_TRUE(p.store->is_detached());
    EXPECT_EQ(p.store->read("cash"), 500) << "the backup was restored into memory";
    vfs.set_full(false);
    EXPECT_TRUE(p.store->retry_pending());
    p.store.reset();
    EXPECT_EQ(Store::open(dir_ / kProgressFileName)->read("cash"), 500);
}

TEST_F(ProgressFileTest, QuitMakesALastAttemptAndNamesTheChangesItLoses) {
    test::FailingVfs vfs;
    OpenedProgress p = open_progress(dir_, test::FailingVfs::kName);
    p.store->set_keep_failed_writes(true);
    p.store->write("cash", 100);
    EXPECT_EQ(save_before_quit(*p.store), "") << "nothing waits";

    vfs.set_full(true);
    p.store->write("cash", 400);
    p.store->write_all({{"cash", 0}, {"buy3", 1}});
    EXPECT_EQ(save_before_quit(*p.store, 50),
              "Progress could not be saved before the game closed (the disk is full). 2 "
              "change(s) were lost: \"cash\", \"buy3\".");
    // Asked again with no write since (the window's close, then the end of the run): the
    // same answer, with no second attempt at the disk.
    const int refused = vfs.refused();
    EXPECT_EQ(save_before_quit(*p.store, 50),
              "Progress could not be saved before the game closed (the disk is full). 2 "
              "change(s) were lost: \"cash\", \"buy3\".");
    EXPECT_EQ(vfs.refused(), refused);

    // The disk takes them at the last attempt: nothing is lost.
    p.store->write("Ads", 1);
    vfs.set_full(false);
    EXPECT_EQ(save_before_quit(*p.store), "");
    p.store.reset();
    auto reopened = Store::open(dir_ / kProgressFileName);
    EXPECT_EQ(reopened->read("buy3"), 1);
    EXPECT_EQ(reopened->read("Ads"), 1);
}

TEST_F(ProgressFileTest, AForeignFileIsRefusedAndNothingIsBackedUp) {
    fs::create_directories(dir_);
    write_bytes(dir_ / kProgressFileName, "Cash=1500\n");
    EXPECT_THROW(open_progress(dir_), StoreOpenError);
    EXPECT_EQ(read_bytes(dir_ / kProgressFileName), "Cash=1500\n");
    EXPECT_FALSE(fs::exists(backup_file(dir_, 1)));
    EXPECT_TRUE(damaged_files().empty());
}

TEST_F(ProgressFileTest, OneGamePerDataFolder) {
    {
        DataFolderLock first(dir_);
        ASSERT_TRUE(first.held()) << first.error();
        DataFolderLock second(dir_);
        EXPECT_FALSE(second.held());
        EXPECT_THAT(second.error(), HasSubstr("already running"));

        // A second game on the same folder says so and exits without touching the save.
        const std::string command = std::string(KERBSIDE_BINARY) +
                                    " --headless --frames 10 --log-level error --data-dir '" +
                                    dir_.string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_FALSE(fs::exists(dir_ / kProgressFileName));
    }
    DataFolderLock again(dir_);
    EXPECT_TRUE(again.held()) << "the lock goes with its holder";
}

TEST_F(ProgressFileTest, TheLockHoldsWhenEveryFileOfTheFolderIsDeleted) {
    DataFolderLock first(dir_);
    ASSERT_TRUE(first.held()) << first.error();
    open_progress(dir_);
    for (const auto& entry : fs::directory_iterator(dir_)) {
        fs::remove_all(entry.path());
    }
    DataFolderLock second(dir_);
    EXPECT_FALSE(second.held());
    EXPECT_THAT(second.error(), HasSubstr("already running"));
}

}  // namespace
}  // namespace kb
