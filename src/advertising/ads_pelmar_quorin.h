#pragma once
// The ad manager: the game's one point of contact with its two ad networks (Pelmar for
// banners, interstitials and rewarded videos; Quorin for two full-screen video placements).
// The level manager and the menu reach it through the class-wide `instance`.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class AdsPelmarQuorin : public Component {
    KB_COMPONENT(AdsPelmarQuorin)
  public:
    // Settings from the scene.
    std::string BanerID;
    std::string pelmar_LargeBannerID;
    std::string InterstiolID;
    std::string RewardedID;
    std::string AppId;
    std::string QuorinID;
    bool smallBanner_Pelmar = false;
    bool largeBanner_Pelmar = false;
    bool rewardedVideo_pelmar = false;
    bool interstitial_pelmar = false;
    bool QuorinAds = false;
    bool pelmarTestAds = false;
    bool quorinTestAds = false;

    // The registered ad manager; absent until one wakes, and again once it is destroyed.
    static Ref<AdsPelmarQuorin> instance;
    static void set_OutputMessage(const std::string& text) { outputMessage = text; }

    void awake() override;
    void start() override;
    void update() override;

    // Small banner: replaces the held one by a new variant and loads it.
    void ShowBanerTop();
    void ShowBanerBottom();
    void ShowBanerSmartTop();
    void ShowBanerSmartBottem();
    void HideBaner();
    // Large banner.
    void ShowLargePelmarBanner();
    void HideLargePelmarBanner();
    void DestroyLargeBanner();
    void HandleLargeBannerAdLeftApplication();
    // Full-screen ads and rewarded videos.
    void ShowInterstitialcall();
    void ShowRewardBasedVideo();
    void PelmarInterstitial_QuorinSimpleVideo();
    void QuorinSimpleVideo_PelmarInterstitial();
    void QuorinRewardedVideo_PelmarRewardedVedio();
    void PelmarRewardedVedio_QuorinRewardedVideo();
    void SimpleVideoAD();
    void watch_video();
    // Start-up.
    void InitializeAds();
    void InitQuorinAds();
    bool CheckInitialization();
    bool IsInternetConnection();

    // What tests and scripts look at.
    bool is_ads_initialized() const { return isAdsInitialized; }
    bool banner_once() const { return bannerOnce2; }
    bool internet_available() const { return isInternetAvailable; }
    float smoothed_delta_time() const { return deltaTime; }
    static const std::string& output_message() { return outputMessage; }

  private:
    // The steps of InitializeAds that talk to the networks; throws when a network refuses.
    void initialise_networks();
    bool ads_removed() const;

    bool bannerOnce2 = false;
    bool isInternetAvailable = false;
    bool isAdsInitialized = false;
    float deltaTime = 0.0f;
    static std::string outputMessage;
};

}  // namespace kb
