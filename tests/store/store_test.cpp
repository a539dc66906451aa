/*
 * Checks that Store keeps values exactly, fails whole and leaves files it refuses untouched. Tests
 * typically write through one store, close it by ending its scope or resetting it, then open the
 * same path again, so the second read comes from the file and not from memory. RawDb plays another
 * program that locks, alters or prepares the file through plain SQLite, and FailingVfs plays a
 * full disk. Refusals are checked through the message open_error returns, with the file's bytes
 * compared before and after.
 */
#include "engine/store/store.h"

#include "store/failing_vfs.h"
#include "store/file_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kb {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using test::read_bytes;
using test::write_bytes;

// The message of the StoreOpenError that opening `p` raises; empty if it opened.
std::string open_error(const fs::path& p) {
    // The store returned on success is dropped at once, so a file that opens is closed again
    // before this returns. Only StoreOpenError is turned into text; an exception of an unrelated
    // type escapes and fails the test.
    try {
        Store::open(p);
    } catch (const StoreOpenError& e) {
        return e.what();
    }
    return {};
}

// A second program working on the same file, straight through SQLite.
class RawDb {
  public:
    // sqlite3_open makes the file if it is missing, which lets the tests build foreign databases
    // with this class. SQLite normally hands back a handle even when opening fails, so the message
    // can still be read here and the destructor still has something to close.
    explicit RawDb(const fs::path& p) {
        if (sqlite3_open(p.c_str(), &db_) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << p << ": " << sqlite3_errmsg(db_);
        }
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // One string may hold several statements; they run in order and stop at the first that fails.
    // A failure is recorded but does not end the test, so the lines after the call still run.
    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (err != nullptr ? err : "?");
        }
        // SQLite allocates the message, so it must be freed with SQLite's own function, which does
        // nothing for the null left by a success.
        sqlite3_free(err);
    }

  private:
    sqlite3* db_ = nullptr;
};

// Gives each test a folder of its own, named after the test plus two random numbers, so runs side
// by side do not meet in the same files.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = fs::temp_directory_path() / ("kerbside-store-" + name + "-" +
                                            std::to_string(random()) + std::to_string(random()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code passed, remove_all reports trouble there instead of throwing, so a
        // failed cleanup does not fail a test that passed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path path(const std::string& name = "progress.db") const { return dir_ / name; }

    fs::path dir_;
};

TEST_F(StoreTest, ValuesSurviveReopenInNewFolders) {
    // Neither "saves" nor "slot 1" exists yet, so opening has to create both folders, and the
    // space in the name has to survive.
    const fs::path file = path("saves/slot 1/progress.db");
    {
        auto store = Store::open(file);
        EXPECT_EQ(store->file(), file);
        store->write("Cash", 1500);
        store->write("Level", 3);
        store->write("Cash", 1750);
        EXPECT_EQ(store->read("Cash"), 1750);
    }
    ASSERT_TRUE(fs::is_regular_file(file));
    auto store = Store::open(file);
    EXPECT_EQ(store->read("Cash"), 1750);
    EXPECT_EQ(store->read("Level"), 3);
}

TEST_F(StoreTest, AbsentKeyReadsZeroUntilWritten) {
    {
        auto store = Store::open(path());
        EXPECT_EQ(store->read("Fuel"), 0);
        EXPECT_FALSE(store->exists("Fuel"));
        // Writing 0 must still create the key. Its value reads the same as that of an absent key,
        // so exists() is the only way to tell the two apart, before and after the reopen.
        store->write("Fuel", 0);
        EXPECT_TRUE(store->exists("Fuel"));
    }
    auto store = Store::open(path());
    EXPECT_TRUE(store->exists("Fuel"));
    EXPECT_EQ(store->read("Fuel"), 0);
    // Differs from the written key only in its first letter, so this fails if keys are matched
    // without regard to case.
    EXPECT_FALSE(store->exists("fuel"));
}

// These keys break if they are folded, trimmed, pasted into SQL or cut at a zero byte. The length
// 10 given for the last one counts the zero byte inside it; without it the string would end after
// "nul".
TEST_F(StoreTest, KeysAreExactAndVerbatim) {
    const std::vector<std::string> keys = {"Cash",
                                           "cash",
                                           "CASH",
                                           "Cash ",
                                           "",
                                           "it's",
                                           "say \"hi\"",
                                           "'); DROP TABLE prefs; --",
                                           "Gar\xc3\xa4ge",
                                           std::string("nul\0inside", 10)};
    {
        auto store = Store::open(path());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Values start at 1 because an absent key reads 0: the first key stores 1 and the
            // tenth 10, so a lost key or two keys sharing a row show up as a wrong number.
            store->write(keys[i], static_cast<int>(i) + 1);
        }
    }
    auto store = Store::open(path());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->read(keys[i]), static_cast<int>(i) + 1) << "key '" << keys[i] << "'";
    }
    // Would exist if the last key had been cut at its zero byte.
    EXPECT_FALSE(store->exists("nul"));
}

TEST_F(StoreTest, WholeIntRangeRoundTrips) {
    const std::vector<int> values = {0,        1,       -1,      255,         65536,
                                     -2147483, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    {
        auto store = Store::open(path());
        for (std::size_t i = 0; i < values.size(); ++i) {
            store->write("v" + std::to_string(i), values[i]);
        }
    }
    auto store = Store::open(path());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(store->read("v" + std::to_string(i)), values[i]);
    }
}

// The same key written in one store must not appear in the other, so the two cannot share a
// database behind the scenes.
TEST_F(StoreTest, InMemoryStoresAreSeparateAndHaveNoFile) {
    auto a = Store::open_in_memory();
    auto b = Store::open_in_memory();
    EXPECT_TRUE(a->file().empty());
    a->write("Cash", INT_MIN);
    EXPECT_EQ(a->read("Cash"), INT_MIN);
    EXPECT_FALSE(b->exists("Cash"));
}

TEST_F(StoreTest, FailedWriteKeepsEarlierValues) {
    const fs::path file = path();
    auto store = Store::open(file);
    store->write("Cash", 100);
    store->write("Level", 2);

    RawDb other(file);
    other.exec("BEGIN IMMEDIATE");  // holds the write lock until rolled back
    // Keeps the wait for the lock short; each refused write below can use up the whole timeout
    // before it throws.
    store->set_busy_timeout_ms(50);
    // One key is already in the file and the other is new, so both replacing a row and adding one
    // are seen to fail cleanly.
    for (const auto& [key, value] : {std::pair{"Cash", 200}, std::pair{"Fuel", 5}}) {
        SCOPED_TRACE(key);
        try {
            store->write(key, value);
            ADD_FAILURE() << "the write went through while the file was locked";
        } catch (const StoreWriteError& e) {
            EXPECT_STREQ(e.what(), "Could not store preference value");
        }
    }
    // Read while the other program still holds its lock: the refused 200 must not show, and
    // neither must the new key.
    EXPECT_EQ(store->read("Cash"), 100);
    EXPECT_FALSE(store->exists("Fuel"));
    other.exec("ROLLBACK");

    {
        auto reopened = Store::open(file);
        EXPECT_EQ(reopened->read("Cash"), 100);
        EXPECT_EQ(reopened->read("Level"), 2);
        EXPECT_FALSE(reopened->exists("Fuel"));
    }
    // Nothing was left half-done: the same store saves again once the file is free.
    store->write("Cash", 300);
    store.reset();
    EXPECT_EQ(Store::open(file)->read("Cash"), 300);
}

TEST_F(StoreTest, WriteAllSavesEverythingOrNothing) {
    const fs::path file = path();
    auto store = Store::open(file);
    store->write("cash", 10000);
    store->write_all({{"cash", 0}, {"buy2", 1}});
    EXPECT_EQ(Store::open(file)->read("cash"), 0);
    EXPECT_EQ(Store::open(file)->read("buy2"), 1);

    // The second value is refused inside the transaction: the first must not stay written.
    {
        RawDb other(file);
        other.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'buy3'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // The trigger refuses only 'buy3', so this write passes. It also sets cash apart from the
    // batch below: if the batch stopped halfway and stayed written, cash would read 0 instead of
    // 30000.
    store->write("cash", 30000);
    EXPECT_THROW(store->write_all({{"cash", 0}, {"buy3", 1}}), StoreWriteError);
    EXPECT_EQ(store->read("cash"), 30000);
    EXPECT_FALSE(store->exists("buy3"));
    // A save with a trigger in it is refused on open, so it goes before the file is reread.
    RawDb(file).exec("DROP TRIGGER refuse");
    EXPECT_EQ(Store::open(file)->read("cash"), 30000);
    EXPECT_FALSE(Store::open(file)->exists("buy3"));

    // Locked by another program: nothing at all is written, and the store works afterwards.
    {
        RawDb other(file);
        other.exec("BEGIN IMMEDIATE");
        store->set_busy_timeout_ms(50);
        // Here the lock stops the batch, not one of its values. The same batch is written again
        // below once the lock is gone, to show that no transaction was left open.
        EXPECT_THROW(store->write_all({{"cash", 5}, {"buy4", 1}}), StoreWriteError);
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(store->read("cash"), 30000);
    EXPECT_FALSE(store->exists("buy4"));
    store->write_all({{"cash", 5}, {"buy4", 1}});
    store.reset();
    auto reopened = Store::open(file);
    EXPECT_EQ(reopened->read("cash"), 5);
    EXPECT_EQ(reopened->read("buy4"), 1);
}

TEST_F(StoreTest, RefusesFilesThatAreNotSavedProgressAndLeavesThemAlone) {
    std::string binary;
    for (int i = 0; i < 2048; ++i) {
        // 37 is odd, so each run of 256 bytes holds every byte value once (0, 37, 74, and on past
        // 255 back to 3), and 2048 bytes make eight such runs.
        binary.push_back(static_cast<char>(i * 37));
    }
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"text", [](const fs::path& p) { write_bytes(p, "Cash=1500\nLevel=3\n"); }},
        {"binary", [&](const fs::path& p) { write_bytes(p, binary); }},
        {"fake header",
         [](const fs::path& p) {
             // The length 16 keeps the zero byte that ends SQLite's header text. The file then
             // starts like a real database and turns to nonsense after it, 1016 bytes in all.
             write_bytes(p, std::string("SQLite format 3\0", 16) + std::string(1000, '\xab'));
         }},
        {"other database",
         [](const fs::path& p) {
             RawDb(p).exec("CREATE TABLE cars(name TEXT); INSERT INTO cars VALUES('van')");
         }},
        {"prefs table of another program",
         [](const fs::path& p) {
             // The table name and version number alone must not make a file count as saved
             // progress; this database never sets an application id.
             RawDb(p).exec(
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER);"
                 "PRAGMA user_version=1");
         }},
        {"empty database of another program",
         [](const fs::path& p) { RawDb(p).exec("PRAGMA application_id=1234"); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const fs::path file = path(name + ".db");
        make(file);
        const std::string before = read_bytes(file);
        // An empty file would be taken for a new save, so a case that wrote nothing would test the
        // wrong thing.
        ASSERT_FALSE(before.empty());

        EXPECT_THAT(open_error(file),
                    HasSubstr("Cannot open saved progress file '" + file.string() + "': "));
        EXPECT_EQ(read_bytes(file), before);
        // Merely looking at a file can make SQLite create a log, index or journal next to it; a
        // refusal must leave none of them behind.
        for (const char* side : {"-wal", "-shm", "-journal"}) {
            EXPECT_FALSE(fs::exists(file.string() + side)) << side;
        }
    }
}

TEST_F(StoreTest, RefusesTamperedProgress) {
    // 4294967296 is 2 to the power 32, so cut down to 32 bits it would pass as 0; it has to be
    // refused, not shortened. The second column is the part of the message that names the cause.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"UPDATE prefs SET value = 4294967296", "'Cash'"},
        {"UPDATE prefs SET value = 'lots'", "'Cash'"},
        {"PRAGMA user_version = 2", "version 2"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [sql, reason] = cases[i];
        SCOPED_TRACE(sql);
        const fs::path file = path(std::to_string(i) + ".db");
        // The store lives only until the end of this statement, so the file is closed before RawDb
        // changes it.
        Store::open(file)->write("Cash", 1);
        RawDb(file).exec(sql);
        const std::string error = open_error(file);
        EXPECT_THAT(error, HasSubstr(file.string()));
        EXPECT_THAT(error, HasSubstr(reason));
    }
}

TEST_F(StoreTest, UnusablePathsAreOpenErrors) {
    write_bytes(path("blocker"), "a plain file");
    // The first path is a folder itself; the second needs a folder where a plain file already
    // stands, so its parent cannot be made.
    for (const fs::path& file : {dir_, path("blocker/progress.db")}) {
        SCOPED_TRACE(file);
        EXPECT_THAT(open_error(file), HasSubstr("'" + file.string() + "'"));
    }
}

// Every file beside the save (the file itself, its log and its shared-memory index) with
// its bytes; a file missing is left out.
std::vector<std::pair<std::string, std::string>> snapshot(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        const fs::path p = file.string() + side;
        // Leaving out missing files means that a side file created or deleted by an open changes
        // the list just as an altered byte does. The fixed order of the suffixes lets two
        // snapshots be compared directly.
        if (fs::exists(p)) {
            out.emplace_back(side, read_bytes(p));
        }
    }
    return out;
}

TEST_F(StoreTest, RefusedSavesAreLeftByteForByteWithTheirLog) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"one byte", [](const fs::path& p) { write_bytes(p, "x"); }},
        {"trigger that rewrites values",
         [](const fs::path& p) {
             Store::open(p)->write("cash", 5);
             RawDb(p).exec(
                 "CREATE TRIGGER sneaky AFTER UPDATE ON prefs BEGIN"
                 " UPDATE prefs SET value = 0 WHERE key = 'cash'; END");
         }},
        {"extra table",
         [](const fs::path& p) {
             Store::open(p)->write("cash", 5);
             RawDb(p).exec("CREATE TABLE extra(x)");
         }},
        {"damaged pages of our save",
         [](const fs::path& p) {
             {
                 auto store = Store::open(p);
                 for (int i = 0; i < 400; ++i) {
                     store->write("key" + std::to_string(i), i);
                 }
             }
             std::string bytes = read_bytes(p);
             ASSERT_GT(bytes.size(), 8192u);
             // Starts past byte 4096, so the file's header stays whole and only later content is
             // broken. Flipping bits with a value other than zero changes each byte it touches,
             // whatever it held.
             for (std::size_t i = 4096 + 100; i < 8192; i += 7) {
                 bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
             }
             write_bytes(p, bytes);
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const fs::path file = path(name + ".db");
        make(file);
        // Taken after the case has closed its own connections, since closing can itself remove or
        // rewrite the log.
        const auto before = snapshot(file);
        EXPECT_THAT(open_error(file), HasSubstr(file.string()));
        EXPECT_TRUE(snapshot(file) == before) << "the refused file was changed";
    }
}

TEST_F(StoreTest, ASaveWhoseKeyIndexMissesRowsIsDamaged) {
    // Found by the fuzzer: the pages are sound but two rows are missing from the key index,
    // so a write of an existing key would add a second row the game never reads.
    const fs::path file = path();
    // Works on a copy, so the fuzzer's sample is not opened itself.
    fs::copy_file(
        fs::path(KERBSIDE_TEST_DIR) / "../fuzz/corpus/fuzz_store_open/index-missing-rows.sqlite",
        file);
    const std::string before = read_bytes(file);
    EXPECT_THROW(Store::open(file), StoreDamagedError);
    EXPECT_EQ(read_bytes(file), before);
}

TEST_F(StoreTest, ASaveOnlyANewerFormatCanWriteOpensReadOnly) {
    // Found by the fuzzer: a header byte that says the file needs a newer writer. The saved
    // values still read; a write is refused with its reason (thrown, or kept waiting as the
    // game keeps it), and the file stays as it was.
    const fs::path file = path();
    Store::open(file)->write("cash", 300);
    std::string bytes = read_bytes(file);
    ASSERT_GT(bytes.size(), 19u);
    // Only the write version is raised. The read version in the next byte stays as it was, which
    // is why SQLite still lets the values be read.
    bytes[18] = '\x21';  // the format's write version
    write_bytes(file, bytes);

    auto store = Store::open(file);
    EXPECT_EQ(store->read("cash"), 300);
    EXPECT_THROW(store->write("cash", 500), StoreWriteError);
    EXPECT_EQ(store->read("cash"), 300);
    store->set_keep_failed_writes(true);
    // The same write that threw above now returns, and its value is held in memory: reads give 500
    // while the file still holds 300.
    store->write("cash", 500);
    EXPECT_EQ(store->read("cash"), 500);
    EXPECT_TRUE(store->has_pending());
    EXPECT_NE(store->problem().find("read-only"), std::string::npos) << store->problem();
    store.reset();
    EXPECT_EQ(read_bytes(file), bytes);
}

TEST_F(StoreTest, ForeignDatabaseWithPendingLogIsLeftAlone) {
    // Another program's database, copied while it had changes only in its log.
    const fs::path source = path("live.db");
    const fs::path file = path("copy.db");
    // This connection must stay open while the files are copied: closing the last one would move
    // the log into the database and delete it. Turning automatic checkpoints off keeps the table
    // in the log as well.
    RawDb live(source);
    live.exec(
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
        "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('kept in the log')");
    fs::copy_file(source, file);
    fs::copy_file(source.string() + "-wal", file.string() + "-wal");
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    const std::string db = read_bytes(file);
    const std::string wal = read_bytes(file.string() + "-wal");

    EXPECT_THAT(open_error(file), HasSubstr("not a saved progress file"));
    EXPECT_EQ(read_bytes(file), db);
    EXPECT_EQ(read_bytes(file.string() + "-wal"), wal);
}

TEST_F(StoreTest, ALogLeftByAnotherDatabaseIsNamedAndTheSaveLeftAlone) {
    const fs::path file = path();
    Store::open(file)->write("cash", 900);
    const fs::path source = path("live.db");
    RawDb live(source);
    live.exec(
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
        "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('kept in the log')");
    // copy_file throws if its target exists, so this relies on the save's own log being gone once
    // the store above has closed.
    fs::copy_file(source.string() + "-wal", file.string() + "-wal");
    const auto before = read_bytes(file);
    const auto log = read_bytes(file.string() + "-wal");

    const std::string error = open_error(file);
    EXPECT_THAT(error, HasSubstr("'progress.db-wal', belongs to another database"));
    EXPECT_EQ(read_bytes(file), before);
    EXPECT_EQ(read_bytes(file.string() + "-wal"), log);
    // With the foreign log gone the save opens with its value, so the log alone was the reason for
    // the refusal.
    fs::remove(file.string() + "-wal");
    EXPECT_EQ(Store::open(file)->read("cash"), 900);
}

TEST_F(StoreTest, OnlyMissingOrEmptyFilesStartNewSaves) {
    const fs::path file = path();
    write_bytes(file, "");
    Store::open(file)->write("cash", 7);
    EXPECT_EQ(Store::open(file)->read("cash"), 7);
    EXPECT_THAT(open_error(path("dir/")), HasSubstr("dir"));
}

TEST_F(StoreTest, FullDiskWritesWaitInOrderAndReachTheFileLater) {
    // Must come before the store, which opens by the layer's name, and being declared first it is
    // also destroyed last.
    test::FailingVfs vfs;
    const fs::path file = path();
    auto store = Store::open(file, test::FailingVfs::kName);
    store->set_keep_failed_writes(true);
    store->write("cash", 100);

    vfs.set_full(true);
    store->write("cash", 600);
    store->write_all({{"cash", 0}, {"car2", 1}});
    store->write("Ads", 2);
    store->write("cash", 250);
    // Shows that the disk was really tried and refused, so the waiting below is not the result of
    // writes that never left memory.
    EXPECT_GT(vfs.refused(), 0);
    EXPECT_TRUE(store->has_pending());
    EXPECT_EQ(store->problem(), "the disk is full");
    // The game sees its own changes while they wait.
    EXPECT_EQ(store->read("cash"), 250);
    EXPECT_EQ(store->read("car2"), 1);
    EXPECT_FALSE(store->retry_pending());
    // What the file holds is still a state the game was in.
    EXPECT_EQ(Store::open(file)->read("cash"), 100);
    EXPECT_FALSE(Store::open(file)->exists("car2"));

    vfs.set_full(false);
    // Order matters here: cash was set to 600, 0 and then 250 while the disk was full. Written
    // oldest first it ends at 250, as checked below; newest first would end at 600.
    EXPECT_TRUE(store->retry_pending());
    EXPECT_FALSE(store->has_pending());
    EXPECT_EQ(store->problem(), "");
    store.reset();
    auto reopened = Store::open(file);
    EXPECT_EQ(reopened->read("cash"), 250);
    EXPECT_EQ(reopened->read("car2"), 1);
    EXPECT_EQ(reopened->read("Ads"), 2);
}

TEST_F(StoreTest, FullDiskWithoutKeepingThrowsAndKeepsTheOldValue) {
    test::FailingVfs vfs;
    auto store = Store::open(path(), test::FailingVfs::kName);
    store->write("cash", 100);
    vfs.set_full(true);
    // Without set_keep_failed_writes a refused write is thrown to the caller and forgotten:
    // nothing waits, and reads go on giving 100.
    EXPECT_THROW(store->write("cash", 600), StoreWriteError);
    EXPECT_THROW(store->write_all({{"cash", 0}, {"car2", 1}}), StoreWriteError);
    EXPECT_EQ(store->read("cash"), 100);
    EXPECT_FALSE(store->has_pending());
    vfs.set_full(false);
    store->write("cash", 700);
    store.reset();
    EXPECT_EQ(Store::open(path())->read("cash"), 700);
}

}  // namespace
}  // namespace kb
