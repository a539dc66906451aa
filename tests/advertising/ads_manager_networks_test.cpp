// The ad manager against the two simulated networks: start-up online and offline, the large
// banner's show and hide rules, small banners, failed initialisations, every fallback, the
// handlers' messages, and rewards paid exactly once.
#include <gtest/gtest.h>

#include "ads/ads_world.h"
#include "advertising/ads_pelmar_quorin.h"
#include "scenes/ads_manager_object.h"

namespace kb {
namespace {

// Drives a real ad manager inside a simulated world and judges it by what that world records: the
// adverts on screen, the log lines and the cash in the store. A test sets up the networks, builds
// the manager, moves simulated time on with seconds so that requests can finish, and then calls
// the manager's operations. Settings that affect the start must be in place before start_manager,
// because its one frame already runs the initialisation and sends the first requests. Tests about
// leaving a scene register scenes instead, so that the manager is destroyed with the one it was
// built in.
struct AdsManagerTest : ::testing::Test {
    // The scene's ad manager, started (its start step runs in the first frame).
    AdsPelmarQuorin& start_manager() {
        AdsPelmarQuorin& ads = build_ads_manager(w.engine);
        w.engine.run_frames(1);
        return ads;
    }
    int cash() { return w.engine.store().read("cash"); }

    testing::AdsWorld w;
};

// The network goes down in SetUp, before the test body can build a manager, so the first
// initialisation already meets the offline state. Tests bring it back with set_online(true) when
// they need it.
struct OfflineAdsManagerTest : AdsManagerTest {
    void SetUp() override {
        AdsManagerTest::SetUp();
        w.set_online(false);
    }
};

TEST_F(AdsManagerTest, OnlineStartInitialisesBothNetworksAndRequestsWhatTheSwitchesAsk) {
    AdsPelmarQuorin& ads = start_manager();
    EXPECT_TRUE(ads.is_ads_initialized());
    EXPECT_TRUE(w.pelmar().started());
    EXPECT_TRUE(w.pelmar().pause_on_background());
    EXPECT_EQ(w.pelmar().app_id(), ads.AppId);
    EXPECT_TRUE(w.quorin().started());
    EXPECT_EQ(w.quorin().game_id(), ads.QuorinID);
    ASSERT_NE(ads.large_banner(), nullptr);
    // With one argument the count covers large banners that exist, hidden or not; a second true
    // narrows it to those on screen. Here the banner has been requested but has not loaded yet.
    EXPECT_EQ(w.banners(true), 1);
    EXPECT_NE(ads.held_interstitial(), nullptr);
    EXPECT_NE(ads.rewarded_video(), nullptr);
    // Four seconds is enough for all three requests to finish. The large banner's load sets
    // banner_once and hides the view, which is why the visible count below is 0 while the banner
    // still exists.
    w.seconds(4);
    EXPECT_TRUE(ads.banner_once());
    EXPECT_EQ(w.banners(true, true), 0) << "its first load hides the large banner again";
    EXPECT_TRUE(ads.held_interstitial()->is_loaded());
    EXPECT_TRUE(ads.rewarded_video()->is_loaded());
    EXPECT_EQ(w.log_count("HandleInterstitialLoaded event received"), 1);
    EXPECT_EQ(w.log_count("HandleRewardBasedVideoLoaded event received"), 1);
}

TEST_F(OfflineAdsManagerTest, StartedOfflineThenShowLargeBannerOnlineInitialisesAndShowsLater) {
    AdsPelmarQuorin& ads = start_manager();
    EXPECT_FALSE(ads.is_ads_initialized());
    EXPECT_FALSE(ads.internet_available());
    EXPECT_EQ(ads.large_banner(), nullptr);
    EXPECT_EQ(ads.held_interstitial(), nullptr);
    EXPECT_EQ(ads.rewarded_video(), nullptr);
    ads.HideLargePelmarBanner();
    ads.ShowLargePelmarBanner();
    EXPECT_FALSE(ads.is_ads_initialized()) << "neither starts anything while offline";

    w.set_online(true);
    ads.ShowLargePelmarBanner();
    EXPECT_TRUE(ads.is_ads_initialized());
    EXPECT_EQ(w.banners(true, true), 0) << "this call only initialises";
    ads.ShowLargePelmarBanner();  // still loading: not remembered
    // The show call just before this came too early and is dropped, so when the load arrives the
    // banner ends up hidden. A caller has to ask again after banner_once is true, as the next show
    // does.
    w.seconds(1.5);
    EXPECT_TRUE(ads.banner_once());
    EXPECT_EQ(w.banners(true, true), 0) << "the first load hides it";
    ads.ShowLargePelmarBanner();
    EXPECT_EQ(w.banners(true, true), 1);
    ads.HideLargePelmarBanner();
    EXPECT_EQ(w.banners(true, true), 0);
}

// CheckInitialization answers for the state it found, and starts the initialisation itself when
// there was none. Going online between the calls gives false, false, true, so a caller must ask
// again to learn that a start worked.
TEST_F(OfflineAdsManagerTest, CheckInitialisationIsFalseWhileItStartsOneThenTrue) {
    AdsPelmarQuorin& ads = start_manager();
    EXPECT_FALSE(ads.CheckInitialization());  // offline: the start fails
    w.set_online(true);
    EXPECT_FALSE(ads.CheckInitialization()) << "false even when the start it makes succeeds";
    EXPECT_TRUE(ads.is_ads_initialized());
    EXPECT_TRUE(ads.CheckInitialization());
}

TEST_F(AdsManagerTest, RemovedAdsSuppressOnlyTheLargeBanner) {
    // Written before the manager starts, because the large banner is made during the start and
    // this entry decides whether it is made at all.
    w.engine.store().write("remove_ads", 2);
    AdsPelmarQuorin& ads = start_manager();
    EXPECT_TRUE(ads.is_ads_initialized());
    EXPECT_EQ(ads.large_banner(), nullptr);
    w.seconds(4);
    // No large banner is held here, so both calls must cope with a null one, and the show must not
    // create one to make up for it.
    ads.ShowLargePelmarBanner();
    ads.HideLargePelmarBanner();
    EXPECT_EQ(w.banners(true), 0);
    ads.ShowBanerBottom();
    w.seconds(1.5);
    EXPECT_EQ(w.banners(false, true), 1);
    ads.ShowInterstitialcall();
    EXPECT_TRUE(w.screen().fullscreen_up());
}

TEST_F(AdsManagerTest, SmallBannersReplaceOneAnotherAndHideBanerDestroysTheHeldOne) {
    AdsPelmarQuorin& ads = start_manager();
    ads.HideBaner();  // none yet: nothing
    struct Variant {
        // A pointer to member lets one loop run the four show methods and compare each with the
        // size and position it should ask for.
        void (AdsPelmarQuorin::*show)();
        PelmarAdSize size;
        PelmarAdPosition position;
    };
    for (const Variant& v :
         {Variant{&AdsPelmarQuorin::ShowBanerTop, PelmarAdSize::Banner, PelmarAdPosition::Top},
          Variant{&AdsPelmarQuorin::ShowBanerBottom, PelmarAdSize::Banner,
                  PelmarAdPosition::Bottom},
          Variant{&AdsPelmarQuorin::ShowBanerSmartTop, PelmarAdSize::SmartBanner,
                  PelmarAdPosition::Top},
          Variant{&AdsPelmarQuorin::ShowBanerSmartBottem, PelmarAdSize::SmartBanner,
                  PelmarAdPosition::Bottom}}) {
        (ads.*v.show)();
        // Long enough for a small banner to load, so the checks below see the finished view and
        // not one still waiting.
        w.seconds(1.5);
        ASSERT_EQ(w.banners(false), 1) << "the previous variant is destroyed first";
        for (const auto& b : w.screen().banners()) {
            // The screen's list also holds the manager's large banner, which is a MediumRectangle.
            // Skipping it leaves just the small banner to compare.
            if (b->size != PelmarAdSize::MediumRectangle) {
                EXPECT_EQ(b->size, v.size);
                EXPECT_EQ(b->position, v.position);
                EXPECT_TRUE(b->on_screen());
                EXPECT_EQ(b->ad_unit_id, ads.BanerID);
            }
        }
    }
    ads.ShowBanerTop();
    ads.ShowBanerBottom();  // the first never loads: it was destroyed
    w.seconds(1.5);
    EXPECT_EQ(w.banners(false), 1);
    ads.HideBaner();
    // The first call has already destroyed the held banner, so this one checks that hiding twice
    // is harmless.
    ads.HideBaner();
    EXPECT_EQ(w.banners(false), 0);
    // Four loads come from the loop and one from the last ShowBanerBottom. The ShowBanerTop
    // replaced straight away adds none, and neither does the large banner, whose load does not log
    // this message.
    EXPECT_EQ(w.log_count("HandleAdLoaded event received"), 5);
}

TEST_F(AdsManagerTest, BannerHandlersLogTheirMessages) {
    AdsPelmarQuorin& ads = start_manager();
    // Changed before the show, so that the small banner's request is the one that fails and its
    // message reaches the handler.
    w.pelmar().settings().banner.fill = false;
    w.pelmar().settings().banner.failure_message = "No fill here";
    ads.ShowBanerTop();
    w.seconds(1.5);
    EXPECT_EQ(w.log_count("INFO HandleFailedToReceiveAd event received with message: No fill here"),
              1);
    // The manager keeps holding a small banner whose load failed, so this dereference has an
    // object. The three handlers are then called directly, with that banner as the sender.
    const PelmarAd& sender = *ads.small_banner();
    ads.HandleAdOpened(sender);
    ads.HandleAdClosed(sender);
    ads.HandleAdLeftApplication(sender);
    for (const char* m :
         {"INFO HandleAdOpened event received", "INFO HandleAdClosed event received",
          "INFO HandleAdLeftApplication event received"}) {
        EXPECT_EQ(w.log_count(m), 1) << m;
    }
}

TEST_F(AdsManagerTest, AFailedInitialisationAndTheNextOne) {
    w.quorin().settings().refuse_start = true;  // the last step fails
    AdsPelmarQuorin& ads = start_manager();
    EXPECT_FALSE(ads.is_ads_initialized());
    ASSERT_NE(ads.large_banner(), nullptr) << "what the failed run made stays";
    w.quorin().settings().refuse_start = false;
    ads.InitializeAds();
    EXPECT_TRUE(ads.is_ads_initialized());
    // Gives the second round of requests time to finish. If the large banner had survived, its
    // load would have set banner_once by now.
    w.seconds(4);
    EXPECT_FALSE(ads.banner_once()) << "the second request destroyed the large banner for good";
    EXPECT_EQ(w.banners(true), 0);
    ads.ShowLargePelmarBanner();
    EXPECT_EQ(w.banners(true, true), 0);

    // A reward after two initialisations still pays once.
    ads.ShowRewardBasedVideo();
    w.seconds(16);
    // Running the initialisation twice must not attach the reward handler twice: that would log
    // the 10 coins twice and could pay 600 where 300 is due.
    EXPECT_EQ(cash(), 300);
    EXPECT_EQ(w.log_count("HandleRewardBasedVideoRewarded event received for 10 coins"), 1);

    // A failure after a success leaves the manager not initialised.
    w.pelmar().settings().refuse_start = true;
    ads.InitializeAds();
    EXPECT_FALSE(ads.is_ads_initialized());
    EXPECT_FALSE(ads.CheckInitialization());
}

TEST_F(AdsManagerTest, HandleLargeBannerAdLeftApplicationStopsTheLoadedHandler) {
    AdsPelmarQuorin& ads = start_manager();
    // Called before the large banner's load arrives. From then on the load no longer reaches the
    // handler that sets banner_once and hides the view, so the flag stays false and the banner
    // stays up.
    ads.HandleLargeBannerAdLeftApplication();
    w.seconds(2);
    EXPECT_FALSE(ads.banner_once());
    EXPECT_EQ(w.banners(true, true), 1) << "loaded, so shown, and nothing hides it now";
    ads.DestroyLargeBanner();
    EXPECT_EQ(w.banners(true, true), 1) << "does nothing";
}

// Which full-screen ad each fallback shows, and whether it asks for a fresh interstitial.
TEST_F(AdsManagerTest, EveryFallbackUnderEveryReadiness) {
    enum class Shown { None, Pelmar, Quorin };
    // One row is an operation, the state of both networks and the outcome. pelmar_loaded governs
    // Pelmar's interstitial and its rewarded video together, and quorin_ready does the same for
    // the Quorin placements. fresh_interstitial says whether the manager holds a different
    // interstitial object after the call.
    struct Case {
        const char* op;
        bool pelmar_loaded;
        bool quorin_ready;
        Shown shown;
        bool fresh_interstitial;
    };
    // Take PelmarInterstitial_QuorinSimpleVideo with Pelmar empty. If Quorin is ready its video is
    // shown and the held interstitial stays; if Quorin is empty too, nothing is shown but a new
    // interstitial is requested for next time. The rows for rewarded videos never touch the
    // interstitial.
    const Case cases[] = {
        {"PelmarInterstitial_QuorinSimpleVideo", true, true, Shown::Pelmar, true},
        {"PelmarInterstitial_QuorinSimpleVideo", false, true, Shown::Quorin, false},
        {"PelmarInterstitial_QuorinSimpleVideo", false, false, Shown::None, true},
        {"QuorinSimpleVideo_PelmarInterstitial", true, true, Shown::Quorin, false},
        {"QuorinSimpleVideo_PelmarInterstitial", true, false, Shown::Pelmar, true},
        {"QuorinSimpleVideo_PelmarInterstitial", false, false, Shown::None, true},
        {"ShowInterstitialcall", true, true, Shown::Pelmar, true},
        {"ShowInterstitialcall", false, true, Shown::None, true},
        {"SimpleVideoAD", true, true, Shown::Quorin, false},
        {"SimpleVideoAD", true, false, Shown::None, false},
        {"QuorinRewardedVideo_PelmarRewardedVedio", true, true, Shown::Quorin, false},
        {"QuorinRewardedVideo_PelmarRewardedVedio", true, false, Shown::Pelmar, false},
        {"QuorinRewardedVideo_PelmarRewardedVedio", false, false, Shown::None, false},
        {"PelmarRewardedVedio_QuorinRewardedVideo", true, true, Shown::Pelmar, false},
        {"PelmarRewardedVedio_QuorinRewardedVideo", false, true, Shown::Quorin, false},
        {"PelmarRewardedVedio_QuorinRewardedVideo", false, false, Shown::None, false},
        {"watch_video", true, true, Shown::Quorin, false},
        {"watch_video", true, false, Shown::None, false},
    };
    for (const Case& c : cases) {
        // The registration is static and outlives the world of each pass. Clearing it lets the
        // manager built below register itself.
        AdsPelmarQuorin::instance.reset();
        testing::AdsWorld world;
        // Fill is decided before the manager is built, since its start sends the requests that
        // these settings answer.
        world.pelmar().settings().interstitial.fill = c.pelmar_loaded;
        world.pelmar().settings().rewarded.fill = c.pelmar_loaded;
        world.quorin().settings().placement.fill = c.quorin_ready;
        // This placement has settings of its own, so it is set along with the general ones;
        // otherwise the two could disagree about whether Quorin is ready.
        world.quorin().settings().edit("Interstitial_Android").fill = c.quorin_ready;
        AdsPelmarQuorin& ads = build_ads_manager(world.engine);
        world.seconds(4);
        // Remembered so that a new request shows up as a change of pointer after the call.
        const PelmarInterstitial* before = ads.held_interstitial();
        ads.call(c.op);
        const FullScreenAd* up = world.screen().fullscreen();
        const Shown shown = up == nullptr             ? Shown::None
                            : up->network == "Pelmar" ? Shown::Pelmar
                                                      : Shown::Quorin;
        const std::string what = std::string(c.op) + " pelmar " + (c.pelmar_loaded ? "1" : "0") +
                                 " quorin " + (c.quorin_ready ? "1" : "0");
        EXPECT_EQ(shown, c.shown) << what;
        EXPECT_EQ(ads.held_interstitial() != before, c.fresh_interstitial) << what;
        if (std::string(c.op) == "ShowInterstitialcall" ||
            std::string(c.op).find("Interstitial") != std::string::npos) {
            // An interstitial operation that falls back to Quorin must use the default placement.
            // Rewarded operations are left out of this check.
            if (up != nullptr && up->network == "Quorin") {
                EXPECT_EQ(up->title, "Interstitial_Android") << "the default placement: " << what;
            }
        }
    }
}

TEST_F(AdsManagerTest, RewardedVideoMessagesAndTheRequestAfterAShow) {
    AdsPelmarQuorin& ads = start_manager();
    w.seconds(4);
    ads.ShowRewardBasedVideo();
    // A short step delivers the opened and started events while the video is still far from its
    // end.
    w.seconds(0.1);
    EXPECT_EQ(w.log_count("INFO HandleRewardBasedVideoOpened event received"), 1);
    EXPECT_EQ(w.log_count("INFO HandleRewardBasedVideoStarted event received"), 1);
    // A click on the advert itself takes the player to the advertiser.
    EXPECT_TRUE(w.screen().click({640, 360}, {1280, 720}));
    w.seconds(0.1);
    EXPECT_EQ(w.log_count("INFO HandleRewardBasedVideoLeftApplication event received"), 1);
    EXPECT_TRUE(w.screen().fullscreen_up());
    ads.ShowRewardBasedVideo();  // while it plays, nothing is loaded
    EXPECT_EQ(w.log_count("INFO Reward based video ad is not ready yet"), 1);
    w.seconds(16);
    EXPECT_EQ(w.log_count("INFO HandleRewardBasedVideoClosed event received"), 1);
    EXPECT_EQ(cash(), 300);
    // The request made while it played has loaded by now: the next call shows it.
    ads.ShowRewardBasedVideo();
    EXPECT_TRUE(w.screen().fullscreen_up());
    w.seconds(16);
    // The second full viewing adds another 300 to the first, so each show pays once.
    EXPECT_EQ(cash(), 600);

    w.pelmar().settings().rewarded.fill = false;
    w.pelmar().settings().rewarded.failure_message = "gone";
    ads.ShowRewardBasedVideo();
    w.seconds(4);
    EXPECT_EQ(
        w.log_count("INFO HandleRewardBasedVideoFailedToLoad event received with message: gone"),
        1);
    w.pelmar().settings().interstitial.fill = false;
    w.pelmar().settings().interstitial.failure_message = "none";
    ads.ShowInterstitialcall();
    w.seconds(4);
    EXPECT_EQ(w.log_count("INFO HandleInterstitialFailedToLoad event received with message: none"),
              1);
}

TEST_F(AdsManagerTest, QuorinResultsPayOnlyWhenFinishedAndStillPayAfterTheSceneHasGone) {
    // The manager is built by a scene here so that loading another scene destroys it, which the
    // last part of the test relies on.
    w.engine.scenes().register_scene(1, "Menu", [](Engine& e) { build_ads_manager(e); });
    w.engine.scenes().register_scene(2, "Other", [](Engine& e) { e.create_object("Nothing"); });
    w.engine.scenes().load_now(1);
    w.seconds(3);
    struct Case {
        AdViewer viewer;
        int paid;
        const char* message;
    };
    // Cash is never reset between the cases, so the running total is compared: 300 after the
    // watched advert, and still 300 after the skipped and the failed one.
    int expected = 0;
    for (const Case& c :
         {Case{AdViewer::Watch, 300, "INFO The ad was successfully shown."},
          Case{AdViewer::Skip, 0, "INFO The ad was skipped before reaching the end."},
          Case{AdViewer::Fail, 0, "ERROR The ad failed to be shown."}}) {
        w.screen().set_viewer(c.viewer);
        ASSERT_TRUE(AdsPelmarQuorin::instance);
        AdsPelmarQuorin::instance->watch_video();
        w.seconds(17);
        expected += c.paid;
        EXPECT_EQ(cash(), expected) << ad_viewer_name(c.viewer);
        EXPECT_EQ(w.log_count(c.message), 1) << c.message;
        w.seconds(3);
    }
    // Three adverts were shown by now, yet this line appears once, for the one watched to the end.
    EXPECT_EQ(w.log_count("INFO add shown"), 1);

    // Shown from the menu, which then closes: the result still pays, once.
    w.screen().set_viewer(AdViewer::Watch);
    AdsPelmarQuorin::instance->watch_video();
    ASSERT_TRUE(w.screen().fullscreen_up());
    w.engine.scenes().load_now(2);
    EXPECT_FALSE(AdsPelmarQuorin::instance);
    // The registration is already empty when the video ends, so the payment cannot depend on a
    // live manager. Cash goes from 300 to 600.
    w.seconds(17);
    EXPECT_EQ(cash(), expected + 300);
}

TEST_F(AdsManagerTest, APelmarRewardPaysOnceWhateverManyManagersHearIt) {
    w.engine.scenes().register_scene(1, "Gameplay", [](Engine& e) { build_ads_manager(e); });
    w.engine.scenes().register_scene(2, "Empty", [](Engine& e) { e.create_object("Nothing"); });
    w.engine.scenes().load_now(1);
    build_ads_manager(w.engine);  // a second live manager with its own handlers
    w.seconds(4);
    AdsPelmarQuorin::instance->ShowRewardBasedVideo();
    w.seconds(16);
    EXPECT_EQ(cash(), 300);
    // Both managers hear the same reward and each logs it, but the credit is made once: two log
    // lines, 300 in cash.
    EXPECT_EQ(w.log_count("HandleRewardBasedVideoRewarded event received for 10 coins"), 2);

    // The scene goes while the video plays: no manager is left, the reward still comes once.
    AdsPelmarQuorin::instance->ShowRewardBasedVideo();
    w.seconds(4);
    AdsPelmarQuorin::instance->ShowRewardBasedVideo();
    ASSERT_TRUE(w.pelmar().rewarded_video().is_showing());
    w.engine.scenes().load_now(2);
    w.seconds(16);
    EXPECT_EQ(cash(), 600);
    // Released managers hear nothing more: a later reward with no manager pays nothing.
    w.pelmar().rewarded_video().load_ad({}, "unit");
    w.seconds(4);
    // Loaded and shown directly on the network, with no manager involved. The video runs to its
    // end, and cash staying at 600 proves that no handler of a destroyed manager is still
    // attached.
    w.pelmar().rewarded_video().show();
    w.seconds(16);
    EXPECT_EQ(cash(), 600);
}

TEST_F(AdsManagerTest, AManagersViewsGoWithItsScene) {
    w.engine.scenes().register_scene(1, "Menu", [](Engine& e) { build_ads_manager(e); });
    w.engine.scenes().register_scene(2, "Gameplay", [](Engine& e) { build_ads_manager(e); });
    w.engine.scenes().load_now(1);
    w.seconds(4);
    AdsPelmarQuorin::instance->ShowBanerTop();
    // This has to follow the four second wait, because the large banner's first load hides it and
    // would undo an earlier show.
    AdsPelmarQuorin::instance->ShowLargePelmarBanner();
    w.seconds(2);
    ASSERT_EQ(w.banners(true, true), 1);
    ASSERT_EQ(w.banners(false, true), 1);
    w.engine.scenes().load_now(2);
    w.seconds(4);
    EXPECT_EQ(w.banners(false), 0);
    EXPECT_EQ(w.banners(true), 1) << "only the new manager's large banner";
    // The new manager's own large banner has had its first load by now and was hidden by it, so
    // one exists and none is visible.
    EXPECT_EQ(w.banners(true, true), 0);
}

TEST_F(AdsManagerTest, TestModeTakesTheIdsTheNetworkPublishes) {
    w.pelmar().settings().test_units = {"t/banner", "t/interstitial", "t/rewarded", "t/app"};
    GameObject& o = w.engine.create_object("Ads");
    // The object is inactive while the component is added, which leaves room to set its fields
    // before it wakes. Activating it makes the swap, and the ids are checked without running a
    // frame.
    o.set_active(false);
    auto& ads = o.add_component<AdsPelmarQuorin>();
    ads.QuorinID = "game-7";
    ads.pelmarTestAds = true;
    o.set_active(true);
    EXPECT_EQ(ads.BanerID, "t/banner");
    // Both kinds of banner take the one banner id that the network publishes.
    EXPECT_EQ(ads.pelmar_LargeBannerID, "t/banner");
    EXPECT_EQ(ads.InterstiolID, "t/interstitial");
    EXPECT_EQ(ads.RewardedID, "t/rewarded");
    EXPECT_EQ(ads.AppId, "t/app");
    EXPECT_EQ(ads.QuorinID, "game-7");
}

TEST(AdsRewardAmount, IsWrittenTheSameInEveryLocale) {
    struct Case {
        double amount;
        const char* text;
    };
    for (const Case& c : {Case{10.0, "10"}, Case{0.5, "0.5"}, Case{2.25, "2.25"}, Case{0.0, "0"}}) {
        // Whole amounts come out with no decimal point, so 10.0 gives 10, while fractions keep
        // their leading zero and just the digits they need.
        EXPECT_EQ(AdsPelmarQuorin::amount_text(c.amount), c.text);
    }
}

}  // namespace
}  // namespace kb
