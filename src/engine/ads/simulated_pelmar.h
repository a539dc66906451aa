#pragma once
// The Pelmar network as this build simulates it: an engine system that hands out banner
// views, interstitials and the process-wide rewarded video, loads them after the delays of
// its settings (when online and started), fills or fails them as the settings say, puts
// banners and full-screen ads on the AdPresenter and raises every event from its queue at the
// start of a later frame. `--offline` (no reachability) keeps it from starting and fails its
// loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_event_queue.h"
#include "engine/ads/ad_settings.h"
#include "engine/ads/pelmar_network.h"
#include "engine/core/engine_system.h"

namespace kb {

class AdPresenter;
class Engine;

class SimulatedPelmar : public EngineSystem, public PelmarNetwork {
  public:
    SimulatedPelmar(Engine& engine, AdPresenter& presenter, PelmarSettings settings = {});
    ~SimulatedPelmar() override;

    void set_pause_on_background(bool pause) override { pause_on_background_ = pause; }
    void initialize(const std::string& app_id) override;
    std::shared_ptr<PelmarBannerView> create_banner_view(const std::string& ad_unit_id,
                                                         PelmarAdSize size,
                                                         PelmarAdPosition position) override;
    std::shared_ptr<PelmarInterstitial> create_interstitial(const std::string& ad_unit_id) override;
    PelmarRewardedVideo& rewarded_video() override;
    const PelmarTestUnits& test_units() const override { return settings_.test_units; }

    // What it does from now on; loads already under way keep what they were started with.
    PelmarSettings& settings() { return settings_; }
    bool started() const { return started_; }
    const std::string& app_id() const { return app_id_; }
    bool pause_on_background() const { return pause_on_background_; }

    void before_frame() override;

    // For its ad objects.
    using LoadDone = std::function<void(bool filled, const std::string& failure)>;
    // Loads after the kind's delay, counted from now or from the start of the network if it
    // has not started yet; `done` runs from the queue unless `owner` has gone.
    void load(std::weak_ptr<const void> owner, const AdKindSettings& kind, LoadDone done);
    // Raises an event from the queue in a later frame unless `owner` has gone.
    void post(std::weak_ptr<const void> owner, std::function<void()> event);
    AdPresenter& presenter() { return presenter_; }
    bool online() const;

  private:
    struct Waiting {
        std::weak_ptr<const void> owner;
        AdKindSettings kind;
        LoadDone done;
    };
    void schedule(Waiting waiting);

    Engine& engine_;
    AdPresenter& presenter_;
    PelmarSettings settings_;
    AdEventQueue queue_;
    std::vector<Waiting> waiting_for_start_;
    std::shared_ptr<PelmarRewardedVideo> rewarded_;
    std::string app_id_;
    bool started_ = false;
    bool pause_on_background_ = false;
};

}  // namespace kb
