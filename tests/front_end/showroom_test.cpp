// The showroom: what is shown for each car, buying, selecting, and the rewarded video.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "menu_fixture.h"

namespace kb::test {
namespace {

using ShowroomTest = MenuFixture;

// These tests drive the main menu through its public fields and button handlers, then compare the
// store, the objects in view and the texts. The store is the shared state: cash holds the balance,
// buy2 to buy4 say what is owned, and car1 to car4 hold the selected car. Handlers act on the
// store within the call, while a change of CarIndex reaches the display when a frame runs, so
// tests set the index, run a frame and then look. The ad service answers only when a test tells it
// to, and a store that refuses one key covers failed purchases.
TEST_F(ShowroomTest, TheDisplayFollowsTheCarOnShowAndWhatIsOwned) {
    store().write("cash", 12345);
    store().write("buy3", 1);
    store().write("buy4", 2);  // any value but 1 is not owned
    MainMenu& menu = open_showroom();
    struct Case {
        int index;
        const char* car;
        bool select, buy, tag, forward, back;
        const char* price;
    };
    // The order of the cases matters, because the price text carries over from one to the next.
    // Car 3 is owned and expects the "10,000" that car 2 left; placed after car 4 it would find
    // "50,000".
    const Case cases[] = {
        {0, "car1", true, false, false, true, false, ""},
        {1, "car2", false, true, true, true, false, "10,000"},
        {2, "car3", true, false, false, true, false,
         "10,000"},  // owned: the price is left as it was
        {3, "car4", false, true, true, false, true, "50,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        menu.CarIndex = c.index;
        frames(1);
        for (const char* car : {"car1", "car2", "car3", "car4"}) {
            EXPECT_EQ(open(car), std::string(car) == c.car) << car;
        }
        EXPECT_EQ(open("SelectLevels"), c.select);
        EXPECT_EQ(open("buyCarBtn"), c.buy);
        EXPECT_EQ(open("CostofcarImage"), c.tag);
        EXPECT_EQ(open("CarForword"), c.forward);
        EXPECT_EQ(open("CarBackWord"), c.back);
        EXPECT_EQ(text("costofcarText"), c.price);
        EXPECT_EQ(text("totalScoreText"), "12345");  // plain digits, no separator
        const char* titles[] = {"Hatchback", "Saloon", "Estate", "Van"};
        EXPECT_EQ(text("carTitle"), titles[c.index]);
    }
}

TEST_F(ShowroomTest, ArrowsStepRoundTheFourCars) {
    MainMenu& menu = open_showroom();
    // The handlers wrap even where the display hides the arrow: at index 3 CarForword is not
    // shown, yet calling it gives 0. This loop ends at 0, so the one below starts by wrapping back
    // to 3.
    for (int expected : {1, 2, 3, 0}) {
        menu.CarForword();
        EXPECT_EQ(menu.CarIndex, expected);
    }
    for (int expected : {3, 2, 1, 0}) {
        menu.CarBackWord();
        EXPECT_EQ(menu.CarIndex, expected);
    }
}

TEST_F(ShowroomTest, BuyingNeedsTheFullPriceAndChargesOnce) {
    struct Case {
        int index;
        int cash;
        int cash_after;
        const char* key;
        bool bought;
    };
    // The amounts sit on the edges: 9,999 is one short of car 2's 10,000 and is left alone, while
    // exactly 10,000 buys it and leaves 0.
    const Case cases[] = {
        {1, 9999, 9999, "buy2", false},
        {1, 10000, 0, "buy2", true},
        {3, 50000, 0, "buy4", true},  // no order of purchase
        {2, 29999, 29999, "buy3", false},
        {0, 50000, 50000, nullptr, false},  // the first car is free: nothing to buy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " with " << c.cash);
        // A fresh store for each case keeps a car bought in one from counting as owned in the
        // next; car 2 is tried both ways.
        engine.set_store(Store::open_in_memory());
        store().write("cash", c.cash);
        MainMenu& menu = open_showroom();
        menu.CarIndex = c.index;
        frames(1);
        menu.buyCarBtn();
        EXPECT_EQ(store().read("cash"), c.cash_after);
        if (c.key != nullptr) {
            EXPECT_EQ(store().read(c.key), c.bought ? 1 : 0);
        }
        if (c.bought) {
            // The menu's own copy of the balance must agree with the store straight after the
            // purchase, with no frame run in between.
            EXPECT_EQ(menu.carmoney, c.cash_after);
            EXPECT_TRUE(open("SelectLevels"));
            EXPECT_FALSE(open("buyCarBtn"));
            // A second press in the same frame (before the display hides the button) charges
            // nothing more.
            store().write("cash", 80000);
            // 80,000 would cover either car bought above, so an unchanged balance shows that
            // ownership stops the charge, not a lack of cash.
            menu.buyCarBtn();
            EXPECT_EQ(store().read("cash"), 80000);
        }
    }
}

TEST_F(ShowroomTest, SelectingWritesTheFourKeysAndOnlyForAnOwnedCar) {
    MainMenu& menu = open_showroom();
    menu.SelectLevels();
    // Exactly one of the four keys is 1, the car chosen; the other three must read 0.
    for (const auto& [key, value] :
         {std::pair{"car1", 1}, std::pair{"car2", 0}, std::pair{"car3", 0}, std::pair{"car4", 0}}) {
        EXPECT_EQ(store().read(key), value) << key;
    }
    EXPECT_EQ(panels(), "01000");

    // Vehicle 2 not bought: an arrow and the select button in one frame choose nothing.
    menu.Back();
    menu.CarIndex = 2;
    // No frame has run since the index changed, so the display has not caught up and the handler
    // itself has to check ownership.
    menu.SelectLevels();
    EXPECT_EQ(store().read("car3"), 0);
    EXPECT_EQ(store().read("car1"), 1);
    EXPECT_EQ(panels(), "10000");

    store().write("buy3", 1);
    // The same call now succeeds, and it must clear car1 as well as set car3, or two cars would
    // count as selected.
    menu.SelectLevels();
    EXPECT_EQ(store().read("car3"), 1);
    EXPECT_EQ(store().read("car1"), 0);

    // The next visit shows car 1 again; the stored choice stays.
    MainMenu& again = open_menu();
    EXPECT_EQ(again.CarIndex, 0);
    EXPECT_TRUE(open("car1"));
    EXPECT_FALSE(open("car3"));
    EXPECT_EQ(store().read("car3"), 1);
}

TEST_F(ShowroomTest, VideoResultsPayOnlyWhenWatchedToTheEnd) {
    store().write("cash", 100);
    MainMenu& menu = open_showroom();
    // With no video ready the request shows nothing, and it is not among the four counted at the
    // end.
    quorin().ready = false;
    menu.watch_video();
    EXPECT_TRUE(quorin().shown.empty());
    quorin().ready = true;

    // Each number is the running balance after that answer: 100 + 200 = 300, unchanged by a skip
    // or a failure, then 300 + 200 = 500.
    const std::pair<QuorinShowResult, int> results[] = {{QuorinShowResult::Finished, 300},
                                                        {QuorinShowResult::Skipped, 300},
                                                        {QuorinShowResult::Failed, 300},
                                                        {QuorinShowResult::Finished, 500}};
    for (const auto& [result, cash] : results) {
        menu.watch_video();
        quorin().answer(result);
        EXPECT_EQ(store().read("cash"), cash) << static_cast<int>(result);
    }
    EXPECT_EQ(quorin().shown, std::vector<std::string>(4, "rewardedVideo"));
    EXPECT_TRUE(Log::get().contains("INFO The ad was skipped before reaching the end."));
    EXPECT_TRUE(Log::get().contains("ERROR The ad failed to be shown."));
    EXPECT_TRUE(Log::get().contains("INFO add shown"));
    EXPECT_TRUE(Log::get().contains("INFO The ad was successfully shown."));
}

TEST_F(ShowroomTest, TheOwnedCarsLineIsLoggedEveryFrameThoughTheFileFoldsIt) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("kerbside-showroom-log-" + std::to_string(::getpid())) / "kerbside.log";
    std::filesystem::remove_all(file.parent_path());
    ASSERT_TRUE(Log::get().set_file(file));
    store().write("buy3", 1);
    MainMenu& menu = open_showroom();
    menu.CarIndex = 2;  // an owned car that logs its line on every frame it is on show
    // Clearing here leaves only the lines of the counted frames in the log's memory, so the count
    // can be compared with kFrames exactly.
    Log::get().clear();
    constexpr int kFrames = 600;
    frames(kFrames);
    EXPECT_EQ(Log::get().count("INFO buyyy"), static_cast<std::size_t>(kFrames));
    // A different message ends the run of equal lines. Of the 600, the file holds the first in
    // full and the other 599 as a single count.
    Log::get().info("Left the showroom");
    // The log lets go of the file before the test reads it and removes its folder.
    Log::get().set_file({});
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.find("buyyy") != std::string::npos || line.find("repeated") != std::string::npos) {
            lines.push_back(line.substr(24));  // after the date and time
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"INFO buyyy", "\u2026 repeated 599 times"}));
    std::filesystem::remove_all(file.parent_path());
}

TEST_F(ShowroomTest, AVideoAnsweredAfterTheMenuHasGonePaysOnce) {
    // Only 50 below the top of the range, so the reward of 200 would pass it by 150.
    store().write("cash", std::numeric_limits<int>::max() - 50);
    quorin();
    MainMenu& menu = open_showroom();
    menu.Levels(1);
    menu.watch_video();
    // Enough frames for the change of scene that Levels(1) began to finish. The menu that asked
    // for the video is then gone, and the payment cannot depend on it.
    frames(62);
    ASSERT_EQ(engine.scenes().current_index(), 2);
    EXPECT_EQ(engine.find_first<MainMenu>(), nullptr);
    quorin().answer(QuorinShowResult::Finished, 2);
    // Paid once, and the balance stops at the top of the range instead of wrapping.
    EXPECT_EQ(store().read("cash"), std::numeric_limits<int>::max());
}

// A progress file whose database refuses one key, as a full or failing disk would.
class RefusingFile {
  public:
    explicit RefusingFile(const std::string& refused_key) {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("kerbside-showroom-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        // The store has to be opened before the trigger is added, since it will not open a save
        // that has one. Opening it first also means the prefs table exists for the trigger to
        // attach to.
        store = Store::open(dir_ / "progress.sqlite");
        store->write("cash", 20000);
        sqlite3* db = nullptr;
        sqlite3_open((dir_ / "progress.sqlite").c_str(), &db);
        // The trigger aborts only inserts of the refused key, so other keys, cash among them, can
        // still be written. A purchase that took the cash first and did not undo it would
        // therefore show up.
        const std::string sql = "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = '" +
                                refused_key + "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ~RefusingFile() {
        store.reset();
        std::error_code ec;
        // The error_code form reports a failed removal instead of throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would delete the same folder a second time, while the other object might still be
    // using it.
    RefusingFile(const RefusingFile&) = delete;
    RefusingFile& operator=(const RefusingFile&) = delete;

    std::shared_ptr<Store> store;

  private:
    std::filesystem::path dir_;
};

TEST_F(ShowroomTest, APurchaseTheStoreRefusesTakesNoCash) {
    RefusingFile file("buy2");
    engine.set_store(file.store);
    MainMenu& menu = open_showroom();
    // Car 2 costs 10,000 and the file starts with 20,000, so the purchase can fail only on the
    // refused key; a charge left standing would show as 10,000.
    menu.CarIndex = 1;
    frames(1);
    EXPECT_THROW(menu.buyCarBtn(), StoreWriteError);
    EXPECT_EQ(store().read("cash"), 20000);
    EXPECT_FALSE(store().exists("buy2"));
    // Read straight from the file: the store refuses to open a save with a trigger in it.
    sqlite3* db = nullptr;
    sqlite3_open(file.store->file().c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'cash'", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 20000);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // The next frame draws the display from what is owned, so the car must still be for sale after
    // the failed purchase.
    frames(1);
    EXPECT_TRUE(open("buyCarBtn"));
    EXPECT_FALSE(open("SelectLevels"));
}

}  // namespace
}  // namespace kb::test
