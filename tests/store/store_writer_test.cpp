// Saves on a writer thread: a slow or busy disk delays the save, never the game; changes
// reach the file in order, a refused save waits and is retried, and quitting makes a last
// attempt and names what it could not save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/progress_file.h"
#include "engine/store/store.h"
#include "store/failing_vfs.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class StoreWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("kerbside-writer-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(dir_);
        file_ = dir_ / "progress.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::unique_ptr<Store> open_with_writer() {
        auto store = Store::open(file_, test::FailingVfs::kName);
        store->set_keep_failed_writes(true);
        store->start_writer();
        return store;
    }

    test::FailingVfs vfs_;
    fs::path dir_;
    fs::path file_;
};

TEST_F(StoreWriter, WritesReturnWhileTheDiskHoldsEverySync) {
    auto store = open_with_writer();
    vfs_.hold_syncs(true);
    std::atomic<bool> returned{false};
    std::atomic<bool> returned_while_held{false};
    // Lets the disk go once the writes have returned while a sync was held, or after a long
    // while if they never return (then the writes waited for the disk).
    std::thread disk([&] {
        for (int i = 0; i < 2000 && !(returned && vfs_.held_syncs() > 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        returned_while_held = returned && vfs_.held_syncs() > 0;
        vfs_.hold_syncs(false);
    });
    store->write("cash", 100);
    store->write_all({{"cash", 0}, {"buy2", 1}});
    store->write("cash", 50);
    returned = true;
    EXPECT_EQ(store->read("cash"), 50) << "the game reads its own changes at once";
    EXPECT_EQ(store->read("buy2"), 1);
    EXPECT_FALSE(store->has_pending()) << "a slow save is no refused save";
    disk.join();
    EXPECT_TRUE(returned_while_held) << "the writes waited for the disk";

    EXPECT_TRUE(store->flush(10000));
    store.reset();
    auto reopened = Store::open(file_);
    EXPECT_EQ(reopened->read("cash"), 50);
    EXPECT_EQ(reopened->read("buy2"), 1);
}

// With a commit wait, a write on a disk that keeps up is on disk when it returns (a kill just
// after a finish loses nothing); on a disk that holds its syncs the writes still return.
TEST_F(StoreWriter, ACommitWaitPutsTheChangeOnDiskUnlessTheDiskIsSlow) {
    auto store = open_with_writer();
    store->set_commit_wait_ms(60000);  // the disk here keeps up long before that
    for (int level = 1; level <= 20; ++level) {
        store->write_all({{"cash", level * 100}, {"Stars" + std::to_string(level), 3}});
        auto on_disk = Store::open(file_);
        ASSERT_EQ(on_disk->read("cash"), level * 100) << "level " << level;
        ASSERT_EQ(on_disk->read("Stars" + std::to_string(level)), 3);
    }

    store->set_commit_wait_ms(20);
    vfs_.hold_syncs(true);
    std::atomic<bool> returned{false};
    std::atomic<bool> returned_while_held{false};
    std::thread disk([&] {
        for (int i = 0; i < 2000 && !(returned && vfs_.held_syncs() > 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        returned_while_held = returned && vfs_.held_syncs() > 0;
        vfs_.hold_syncs(false);
    });
    for (int i = 0; i < 10; ++i) {
        store->write("cash", 5000 + i);
    }
    returned = true;
    disk.join();
    EXPECT_TRUE(returned_while_held) << "the writes waited for the held disk";
    EXPECT_TRUE(store->flush(10000));
    EXPECT_EQ(Store::open(file_)->read("cash"), 5009);
}

// Whether a write is on disk, asked without waiting: held syncs keep it off, a refusal keeps
// it off until the disk takes it, and a save waited for past the busy limit counts as waiting.
TEST_F(StoreWriter, CommittedSaysWhichWritesAreOnDiskWithoutWaiting) {
    auto store = open_with_writer();
    struct Release {
        test::FailingVfs& vfs;
        ~Release() { vfs.hold_syncs(false); }
    } release{vfs_};
    store->write("cash", 100);
    const std::uint64_t first = store->write_count();
    ASSERT_TRUE(store->flush(10000));
    EXPECT_TRUE(store->committed(first));

    vfs_.hold_syncs(true);
    store->write_all({{"cash", 600}, {"Stars3", 2}});
    const std::uint64_t held = store->write_count();
    EXPECT_EQ(held, first + 1);
    for (int i = 0; i < 2000 && vfs_.held_syncs() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(vfs_.held_syncs(), 0);
    EXPECT_FALSE(store->committed(held));
    EXPECT_TRUE(store->committed(first));
    EXPECT_FALSE(store->has_pending()) << "a slow save is not yet a refused one";
    store->report_overdue(first);  // on disk already: nothing to report
    EXPECT_FALSE(store->has_pending());
    store->report_overdue(held);
    EXPECT_TRUE(store->has_pending());
    EXPECT_EQ(store->problem(), Store::kTooSlow);
    EXPECT_EQ(store->pending_keys(), (std::vector<std::string>{"cash", "Stars3"}));
    vfs_.hold_syncs(false);
    ASSERT_TRUE(store->flush(10000));
    EXPECT_TRUE(store->committed(held));
    EXPECT_FALSE(store->has_pending()) << "the overdue save landed";
    EXPECT_EQ(store->problem(), "");

    vfs_.set_full(true);
    store->write("cash", 0);
    const std::uint64_t refused = store->write_count();
    EXPECT_FALSE(store->flush(200));
    EXPECT_FALSE(store->committed(refused));
    vfs_.set_full(false);
    ASSERT_TRUE(store->flush(10000));
    EXPECT_TRUE(store->committed(refused));

    // Without the writer, a write is on disk as it returns unless it was refused; the numbers
    // go on from the writer's.
    store->stop_writer();
    EXPECT_TRUE(store->committed(refused));
    vfs_.set_full(true);
    store->write("cash", 5);
    EXPECT_EQ(store->write_count(), refused + 1);
    EXPECT_FALSE(store->committed(refused + 1));
    vfs_.set_full(false);
    store->write("Ads", 1);
    EXPECT_TRUE(store->committed(refused + 2)) << "a later write saves the waiting one first";
    store->write("Ads", 2);
    EXPECT_TRUE(store->committed(refused + 3));
    EXPECT_EQ(Store::open(file_)->read("cash"), 5);
}

TEST_F(StoreWriter, ARefusedSaveWaitsInOrderAndIsSavedWhenTheDiskTakesIt) {
    auto store = open_with_writer();
    store->write("cash", 100);
    ASSERT_TRUE(store->flush(10000));

    vfs_.set_full(true);
    store->write("cash", 600);
    store->write_all({{"cash", 0}, {"car2", 1}});
    store->write("Ads", 2);
    EXPECT_FALSE(store->flush(200));
    EXPECT_TRUE(store->has_pending());
    EXPECT_EQ(store->problem(), "the disk is full");
    EXPECT_EQ(store->pending_keys(), (std::vector<std::string>{"cash", "car2", "Ads"}));
    // What the file holds is still a state the game was in.
    EXPECT_EQ(Store::open(file_)->read("cash"), 100);
    EXPECT_FALSE(Store::open(file_)->exists("car2"));

    vfs_.set_full(false);
    EXPECT_TRUE(store->flush(10000));
    EXPECT_FALSE(store->has_pending());
    EXPECT_EQ(store->problem(), "");
    store.reset();
    auto reopened = Store::open(file_);
    EXPECT_EQ(reopened->read("cash"), 0);
    EXPECT_EQ(reopened->read("car2"), 1);
    EXPECT_EQ(reopened->read("Ads"), 2);
}

TEST_F(StoreWriter, QuitOnAFullDiskNamesTheLostChangesAndAClosedStoreSavesTheRest) {
    {
        auto store = open_with_writer();
        store->write("cash", 100);
        ASSERT_TRUE(store->flush(10000));
        vfs_.set_full(true);
        store->write_all({{"cash", 0}, {"buy3", 1}});
        EXPECT_THAT(save_before_quit(*store, 200),
                    HasSubstr("2 change(s) were lost: \"cash\", \"buy3\""));
        vfs_.set_full(false);
    }
    EXPECT_EQ(Store::open(file_)->read("cash"), 100);
    {
        // Changes handed over just before the store closes still reach the file.
        auto store = open_with_writer();
        for (int i = 0; i < 50; ++i) {
            store->write("n", i);
        }
        store->write_all({{"cash", 7}, {"buy4", 1}});
    }
    auto reopened = Store::open(file_);
    EXPECT_EQ(reopened->read("n"), 49);
    EXPECT_EQ(reopened->read("cash"), 7);
    EXPECT_EQ(reopened->read("buy4"), 1);
}

}  // namespace
}  // namespace kb
