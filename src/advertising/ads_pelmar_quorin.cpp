#include "advertising/ads_pelmar_quorin.h"

#include <stdexcept>

#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"

namespace kb {

Ref<AdsPelmarQuorin> AdsPelmarQuorin::instance;
std::string AdsPelmarQuorin::outputMessage;

namespace {

// The Pelmar network's published ids for test ads, used when `pelmarTestAds` is set.
constexpr const char* kTestBannerId = "pelmar-test/banner";
constexpr const char* kTestInterstitialId = "pelmar-test/interstitial";
constexpr const char* kTestRewardedId = "pelmar-test/rewarded";
constexpr const char* kTestAppId = "pelmar-test-app";

}  // namespace

void AdsPelmarQuorin::awake() {
    // A destroyed manager (its scene unloaded) counts as absent: the newcomer takes over.
    if (!instance) {
        instance =
            Ref<AdsPelmarQuorin>(std::static_pointer_cast<AdsPelmarQuorin>(shared_from_this()));
    }
    if (pelmarTestAds) {
        BanerID = kTestBannerId;
        pelmar_LargeBannerID = kTestBannerId;
        InterstiolID = kTestInterstitialId;
        RewardedID = kTestRewardedId;
        AppId = kTestAppId;
    }
}

void AdsPelmarQuorin::start() {
    bannerOnce2 = false;
    if (IsInternetConnection()) {
        InitializeAds();
    } else {
        isAdsInitialized = false;
    }
}

void AdsPelmarQuorin::update() {
    deltaTime += (engine().time().delta_time() - deltaTime) * 0.1f;
}

bool AdsPelmarQuorin::ads_removed() const {
    return engine().store().read("remove_ads") != 0;
}

bool AdsPelmarQuorin::IsInternetConnection() {
    // Online over the carrier's data network or a local network; a build without the
    // application services counts as offline.
    const AppServices* app = engine().system<AppServices>();
    isInternetAvailable = app != nullptr && app->reachability() != Reachability::NotReachable;
    return isInternetAvailable;
}

void AdsPelmarQuorin::initialise_networks() {
    // No ad network client is linked into this build yet: initialisation cannot complete.
    throw std::runtime_error("no ad network client");
}

void AdsPelmarQuorin::InitializeAds() {
    try {
        initialise_networks();
        isAdsInitialized = true;
    } catch (...) {
        // A network that refuses ends the initialisation silently; the manager stays as it was.
    }
}

void AdsPelmarQuorin::InitQuorinAds() {}

bool AdsPelmarQuorin::CheckInitialization() {
    if (isAdsInitialized) {
        return true;
    }
    InitializeAds();
    return false;
}

// No banner view is held until a network hands one out, so the small-banner variants have
// nothing to create yet and HideBaner nothing to destroy.
void AdsPelmarQuorin::ShowBanerTop() {}
void AdsPelmarQuorin::ShowBanerBottom() {}
void AdsPelmarQuorin::ShowBanerSmartTop() {}
void AdsPelmarQuorin::ShowBanerSmartBottem() {}
void AdsPelmarQuorin::HideBaner() {}

void AdsPelmarQuorin::ShowLargePelmarBanner() {
    if (ads_removed() || !IsInternetConnection()) {
        return;
    }
    if (!isAdsInitialized) {
        InitializeAds();
        return;
    }
    if (!bannerOnce2) {
        return;
    }
    // Showing the held large banner comes with the network client.
}

void AdsPelmarQuorin::HideLargePelmarBanner() {
    if (ads_removed() || !bannerOnce2) {
        return;
    }
    if (!isAdsInitialized) {
        InitializeAds();
    }
}

void AdsPelmarQuorin::DestroyLargeBanner() {}

void AdsPelmarQuorin::HandleLargeBannerAdLeftApplication() {}

// Nothing is loaded while no network is initialised: the full-screen operations show nothing.
void AdsPelmarQuorin::ShowInterstitialcall() {}
void AdsPelmarQuorin::ShowRewardBasedVideo() {}
void AdsPelmarQuorin::PelmarInterstitial_QuorinSimpleVideo() {}
void AdsPelmarQuorin::QuorinSimpleVideo_PelmarInterstitial() {}
void AdsPelmarQuorin::QuorinRewardedVideo_PelmarRewardedVedio() {}
void AdsPelmarQuorin::PelmarRewardedVedio_QuorinRewardedVideo() {}
void AdsPelmarQuorin::SimpleVideoAD() {}
void AdsPelmarQuorin::watch_video() {}

KB_REGISTER_COMPONENT(AdsPelmarQuorin) {
    c.op("ShowBanerTop", &AdsPelmarQuorin::ShowBanerTop)
        .op("ShowBanerBottom", &AdsPelmarQuorin::ShowBanerBottom)
        .op("ShowBanerSmartTop", &AdsPelmarQuorin::ShowBanerSmartTop)
        .op("ShowBanerSmartBottem", &AdsPelmarQuorin::ShowBanerSmartBottem)
        .op("HideBaner", &AdsPelmarQuorin::HideBaner)
        .op("ShowLargePelmarBanner", &AdsPelmarQuorin::ShowLargePelmarBanner)
        .op("HideLargePelmarBanner", &AdsPelmarQuorin::HideLargePelmarBanner)
        .op("DestroyLargeBanner", &AdsPelmarQuorin::DestroyLargeBanner)
        .op("HandleLargeBannerAdLeftApplication",
            &AdsPelmarQuorin::HandleLargeBannerAdLeftApplication)
        .op("ShowInterstitialcall", &AdsPelmarQuorin::ShowInterstitialcall)
        .op("ShowRewardBasedVideo", &AdsPelmarQuorin::ShowRewardBasedVideo)
        .op("PelmarInterstitial_QuorinSimpleVideo",
            &AdsPelmarQuorin::PelmarInterstitial_QuorinSimpleVideo)
        .op("QuorinSimpleVideo_PelmarInterstitial",
            &AdsPelmarQuorin::QuorinSimpleVideo_PelmarInterstitial)
        .op("QuorinRewardedVideo_PelmarRewardedVedio",
            &AdsPelmarQuorin::QuorinRewardedVideo_PelmarRewardedVedio)
        .op("PelmarRewardedVedio_QuorinRewardedVideo",
            &AdsPelmarQuorin::PelmarRewardedVedio_QuorinRewardedVideo)
        .op("SimpleVideoAD", &AdsPelmarQuorin::SimpleVideoAD)
        .op("watch_video", &AdsPelmarQuorin::watch_video)
        .op("InitializeAds", &AdsPelmarQuorin::InitializeAds)
        .op("InitQuorinAds", &AdsPelmarQuorin::InitQuorinAds)
        .op("CheckInitialization", &AdsPelmarQuorin::CheckInitialization)
        .op("IsInternetConnection", &AdsPelmarQuorin::IsInternetConnection)
        .field("BanerID", &AdsPelmarQuorin::BanerID)
        .field("pelmar_LargeBannerID", &AdsPelmarQuorin::pelmar_LargeBannerID)
        .field("InterstiolID", &AdsPelmarQuorin::InterstiolID)
        .field("RewardedID", &AdsPelmarQuorin::RewardedID)
        .field("AppId", &AdsPelmarQuorin::AppId)
        .field("QuorinID", &AdsPelmarQuorin::QuorinID)
        .field("smallBanner_Pelmar", &AdsPelmarQuorin::smallBanner_Pelmar)
        .field("largeBanner_Pelmar", &AdsPelmarQuorin::largeBanner_Pelmar)
        .field("rewardedVideo_pelmar", &AdsPelmarQuorin::rewardedVideo_pelmar)
        .field("interstitial_pelmar", &AdsPelmarQuorin::interstitial_pelmar)
        .field("QuorinAds", &AdsPelmarQuorin::QuorinAds)
        .field("pelmarTestAds", &AdsPelmarQuorin::pelmarTestAds)
        .field("quorinTestAds", &AdsPelmarQuorin::quorinTestAds)
        .field("isAdsInitialized",
               [](const AdsPelmarQuorin& a) { return field_to_text(a.is_ads_initialized()); })
        .field("bannerOnce2",
               [](const AdsPelmarQuorin& a) { return field_to_text(a.banner_once()); })
        .field("isInternetAvailable",
               [](const AdsPelmarQuorin& a) { return field_to_text(a.internet_available()); })
        .class_field("instance", &AdsPelmarQuorin::instance);
}

}  // namespace kb
