// The ad manager's registration and its behaviour while no network is initialised.
#include <gtest/gtest.h>

#include "advertising/ads_pelmar_quorin.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {
namespace {

// Runs the ad manager in a bare engine with an in-memory store and no simulated networks. Each of
// the two scenes creates a manager of its own, so loading the second one destroys the first
// manager and lets the new one take the static registration. The other tests call operations with
// nothing initialised, or set a manager's fields by hand before it wakes.
struct AdsFixture : ::testing::Test {
    void SetUp() override {
        engine.set_store(Store::open_in_memory());
        engine.scenes().register_scene(1, "Menu", [](Engine& e) {
            e.create_object("AdsManager").add_component<AdsPelmarQuorin>();
        });
        engine.scenes().register_scene(2, "Gameplay", [](Engine& e) {
            e.create_object("AdsManager").add_component<AdsPelmarQuorin>();
        });
    }
    Engine engine;
};

TEST_F(AdsFixture, TheFirstManagerRegistersAndAReplacedSceneHandsOver) {
    engine.scenes().load_now(1);
    AdsPelmarQuorin* first = AdsPelmarQuorin::instance.get();
    ASSERT_NE(first, nullptr);
    // A second manager while the first lives leaves the registration alone.
    GameObject& extra = engine.create_object("SecondAds");
    extra.add_component<AdsPelmarQuorin>();
    EXPECT_EQ(AdsPelmarQuorin::instance.get(), first);
    // Once the first one's scene is gone, the next to wake takes over.
    engine.scenes().load_now(2);
    ASSERT_TRUE(AdsPelmarQuorin::instance);
    EXPECT_EQ(AdsPelmarQuorin::instance->name(), "AdsManager");
    EXPECT_NE(AdsPelmarQuorin::instance.get(), first);
}

TEST_F(AdsFixture, WithNoNetworkNothingIsShownAndInitialisationIsOnlyStarted) {
    engine.scenes().load_now(1);
    // Lets the manager's start step run, so the checks below see a start that was tried and did
    // not succeed.
    engine.run_frames(2);
    AdsPelmarQuorin& ads = *AdsPelmarQuorin::instance;
    EXPECT_FALSE(ads.CheckInitialization());
    EXPECT_FALSE(ads.is_ads_initialized());
    for (const char* op :
         {"ShowBanerTop", "HideBaner", "ShowLargePelmarBanner", "HideLargePelmarBanner",
          "DestroyLargeBanner", "PelmarInterstitial_QuorinSimpleVideo", "watch_video"}) {
        // Operations are called by name, and each must return quietly although no advert exists
        // for it.
        ads.call(op);
    }
    EXPECT_EQ(engine.store().read("cash"), 0);
    EXPECT_FALSE(ads.banner_once());
    AdsPelmarQuorin::set_OutputMessage("hello");
    EXPECT_EQ(AdsPelmarQuorin::output_message(), "hello");
}

TEST_F(AdsFixture, TestModeSwapsThePelmarIdsButNotQuorins) {
    GameObject& o = engine.create_object("Ads");
    // Keeps the component from waking until its ids and the test switch are set, because the swap
    // happens on waking and reads them then.
    o.set_active(false);
    auto& ads = o.add_component<AdsPelmarQuorin>();
    ads.BanerID = "real-banner";
    ads.QuorinID = "1234";
    ads.pelmarTestAds = true;
    o.set_active(true);
    EXPECT_NE(ads.BanerID, "real-banner");
    // One test id serves both the small and the large banner.
    EXPECT_EQ(ads.BanerID, ads.pelmar_LargeBannerID);
    EXPECT_EQ(ads.QuorinID, "1234");
}

}  // namespace
}  // namespace kb
