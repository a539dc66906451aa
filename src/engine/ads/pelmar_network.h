#pragma once
// The game's view of the Pelmar ad network: banner views, interstitials and the one
// process-wide rewarded video, each with events that the network raises on the main thread,
// in a later frame than the call that caused them. A build reaches the running network as
// `engine.system<PelmarNetwork>()`; where that is absent no Pelmar ad exists.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ads/ad_event.h"

namespace kb {

// Banner sizes of the network, in density-independent points (dp): the standard banner is
// 320 x 50, the adaptive one spans the screen's width, the medium rectangle is 300 x 250.
enum class PelmarAdSize { Banner, SmartBanner, MediumRectangle };
enum class PelmarAdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

const char* pelmar_size_name(PelmarAdSize size);
const char* pelmar_position_name(PelmarAdPosition position);

// A request to load an ad. The default request carries no keywords, targeting, test devices
// or extras.
struct PelmarAdRequest {};

struct PelmarLoadFailure {
    std::string message;
};

// What a rewarded video pays out, as the network reports it. `serial` names the reward event:
// every event the network raises has a serial of its own, across the whole run.
struct PelmarReward {
    std::string type;
    double amount = 0.0;
    std::uint64_t serial = 0;
};

// The ad-unit and application ids that the network publishes for test ads.
struct PelmarTestUnits {
    std::string banner = "pelmar-test/banner";
    std::string interstitial = "pelmar-test/interstitial";
    std::string rewarded = "pelmar-test/rewarded";
    std::string app = "pelmar-test-app";
};

// What every Pelmar ad object has: its ad-unit id (the sender of its events), and the events
// a banner and an interstitial both raise.
class PelmarAd {
  public:
    virtual ~PelmarAd() = default;
    virtual const std::string& ad_unit_id() const = 0;

    AdEvent<const PelmarAd&> on_loaded;
    AdEvent<const PelmarAd&, const PelmarLoadFailure&> on_failed_to_load;
    AdEvent<const PelmarAd&> on_opening;
    AdEvent<const PelmarAd&> on_closed;
    AdEvent<const PelmarAd&> on_leaving_application;

  protected:
    // A destroyed ad raises nothing more.
    void clear_events() {
        on_loaded.clear();
        on_failed_to_load.clear();
        on_opening.clear();
        on_closed.clear();
        on_leaving_application.clear();
    }
};

class PelmarBannerView : public PelmarAd {
  public:
    // Loads (or reloads) the banner; it becomes visible when the load completes.
    virtual void load_ad(const PelmarAdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Removes the banner for good; later calls on it are ignored and it raises nothing more.
    virtual void destroy() = 0;
};

class PelmarInterstitial : public PelmarAd {
  public:
    virtual void load_ad(const PelmarAdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    // Shows it over the game when loaded; an interstitial is shown once.
    virtual void show() = 0;
    // Releases it: it raises nothing more. One already on screen stays there until closed.
    virtual void destroy() = 0;
};

class PelmarRewardedVideo {
  public:
    virtual ~PelmarRewardedVideo() = default;
    AdEvent<const PelmarRewardedVideo&> on_loaded;
    AdEvent<const PelmarRewardedVideo&, const PelmarLoadFailure&> on_failed_to_load;
    AdEvent<const PelmarRewardedVideo&> on_opening;
    AdEvent<const PelmarRewardedVideo&> on_started;
    AdEvent<const PelmarRewardedVideo&, const PelmarReward&> on_rewarded;
    AdEvent<const PelmarRewardedVideo&> on_closed;
    AdEvent<const PelmarRewardedVideo&> on_leaving_application;

    virtual void load_ad(const PelmarAdRequest& request, const std::string& ad_unit_id) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
    // On screen now (from the show until it is closed).
    virtual bool is_showing() const = 0;
};

class PelmarNetwork {
  public:
    virtual ~PelmarNetwork() = default;
    // Whether the game pauses while a full-screen ad covers it.
    virtual void set_pause_on_background(bool pause) = 0;
    // Throws std::runtime_error when the network cannot start (no connection, a refusal).
    virtual void initialize(const std::string& app_id) = 0;
    virtual std::shared_ptr<PelmarBannerView> create_banner_view(const std::string& ad_unit_id,
                                                                 PelmarAdSize size,
                                                                 PelmarAdPosition position) = 0;
    virtual std::shared_ptr<PelmarInterstitial> create_interstitial(
        const std::string& ad_unit_id) = 0;
    // The one rewarded-video object of the process.
    virtual PelmarRewardedVideo& rewarded_video() = 0;
    virtual const PelmarTestUnits& test_units() const = 0;
};

}  // namespace kb
