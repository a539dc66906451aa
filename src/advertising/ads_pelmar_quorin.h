#pragma once
// The ad manager: the game's one point of contact with its two ad networks (Pelmar for
// banners, interstitials and rewarded videos; Quorin for two full-screen video placements).
// The level manager and the menu reach it through the class-wide `instance`.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/pelmar_network.h"
#include "engine/ads/quorin_network.h"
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
    // Runs `request` on the registered ad manager; with none (a scene built without one) the
    // caller simply shows no ads.
    template <class F>
    static void ask(F&& request) {
        if (AdsPelmarQuorin* ads = instance.get()) {
            request(*ads);
        }
    }
    static void set_OutputMessage(const std::string& text) { outputMessage = text; }

    void awake() override;
    void start() override;
    void update() override;
    // Releases the ad views it owns and takes its handlers off the rewarded video.
    void on_destroy() override;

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

    // Handlers of the small banner.
    void HandleAdLoaded(const PelmarAd& sender);
    void HandleAdFailedToLoad(const PelmarAd& sender, const PelmarLoadFailure& args);
    void HandleAdOpened(const PelmarAd& sender);
    void HandleAdClosed(const PelmarAd& sender);
    void HandleAdLeftApplication(const PelmarAd& sender);
    // Handler of the large banner.
    void HandleLargeBannerAdLoaded(const PelmarAd& sender);
    // Handlers of the interstitial.
    void HandleInterstitialLoaded(const PelmarAd& sender);
    void HandleInterstitialFailedToLoad(const PelmarAd& sender, const PelmarLoadFailure& args);
    void HandleInterstitialOpened(const PelmarAd& sender);
    void HandleInterstitialClosed(const PelmarAd& sender);
    void HandleInterstitialLeftApplication(const PelmarAd& sender);
    // Handlers of the rewarded video.
    void HandleRewardBasedVideoLoaded(const PelmarRewardedVideo& sender);
    void HandleRewardBasedVideoFailedToLoad(const PelmarRewardedVideo& sender,
                                            const PelmarLoadFailure& args);
    void HandleRewardBasedVideoOpened(const PelmarRewardedVideo& sender);
    void HandleRewardBasedVideoStarted(const PelmarRewardedVideo& sender);
    void HandleRewardBasedVideoRewarded(const PelmarRewardedVideo& sender,
                                        const PelmarReward& args);
    void HandleRewardBasedVideoClosed(const PelmarRewardedVideo& sender);
    void HandleRewardBasedVideoLeftApplication(const PelmarRewardedVideo& sender);

    // The reward of a rewarded video, added to "cash".
    static constexpr int kReward = 300;
    // "10", "0.5": the amount as the reward message writes it, whatever the machine's locale.
    static std::string amount_text(double amount);

    // What tests and scripts look at.
    bool is_ads_initialized() const { return isAdsInitialized; }
    bool banner_once() const { return bannerOnce2; }
    bool internet_available() const { return isInternetAvailable; }
    float smoothed_delta_time() const { return deltaTime; }
    static const std::string& output_message() { return outputMessage; }
    const PelmarBannerView* small_banner() const { return bannerView.get(); }
    const PelmarBannerView* large_banner() const { return largeBannerView.get(); }
    const PelmarInterstitial* held_interstitial() const { return interstitial.get(); }
    const PelmarRewardedVideo* rewarded_video() const { return rewardBasedVideo; }

  private:
    // The steps of InitializeAds that talk to the networks; throws when a network refuses.
    void initialise_networks();
    bool ads_removed() const;
    PelmarNetwork* pelmar() const;
    QuorinNetwork* quorin() const;
    bool quorin_ready(const std::string& placement) const;
    bool interstitial_loaded() const;
    bool rewarded_loaded() const;
    void show_rewarded_quorin();
    void show_small_banner(PelmarAdSize size, PelmarAdPosition position);
    void RequestLargeBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    static PelmarAdRequest CreateAdRequest() { return PelmarAdRequest{}; }
    void add_rewarded_handlers();
    void remove_rewarded_handlers();
    void HandleShowResult(QuorinShowResult result);
    // What a Quorin result and a Pelmar reward do; they need nothing of a manager, so a result
    // that arrives after the manager has gone is still paid.
    static void show_result(Engine& engine, QuorinShowResult result);
    static void pay_reward_event(Engine& engine, const PelmarReward& reward);
    // Wraps a handler so that it runs only while this manager is alive.
    template <class... Args>
    std::function<void(Args...)> handler(void (AdsPelmarQuorin::*method)(Args...));

    std::shared_ptr<PelmarBannerView> bannerView;
    std::shared_ptr<PelmarBannerView> largeBannerView;
    std::shared_ptr<PelmarInterstitial> interstitial;
    PelmarRewardedVideo* rewardBasedVideo = nullptr;
    int largeBannerLoadedToken = 0;
    struct RewardedTokens {
        int loaded = 0, failed = 0, opening = 0, started = 0, rewarded = 0, closed = 0, left = 0;
    };
    std::optional<RewardedTokens> rewardedTokens;
    // The reward events paid so far (their serials), across every manager of the run.
    static std::uint64_t lastPaidReward;

    bool bannerOnce2 = false;
    bool isInternetAvailable = false;
    bool isAdsInitialized = false;
    float deltaTime = 0.0f;
    static std::string outputMessage;
};

}  // namespace kb
