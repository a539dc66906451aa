#pragma once
// The Quorin network as this build simulates it: an engine system whose placements, any name
// at all, become ready a delay after the network starts (and again after each show) when they
// fill, are shown as full-screen ads on the AdPresenter, and report a named show's outcome
// exactly once, from its queue at the start of a later frame. Nothing is ready before
// `initialize`, and with no reachability (`--offline`) it does not start.
#include <map>
#include <string>

#include "engine/ads/ad_event_queue.h"
#include "engine/ads/ad_settings.h"
#include "engine/ads/quorin_network.h"
#include "engine/core/engine_system.h"

namespace kb {

class AdPresenter;
class Engine;

class SimulatedQuorin : public EngineSystem, public QuorinNetwork {
  public:
    SimulatedQuorin(Engine& engine, AdPresenter& presenter, QuorinSettings settings = {});

    void initialize(const std::string& game_id, bool test_mode) override;
    bool is_ready(const std::string& placement) const override;
    void show() override;
    void show(const std::string& placement, QuorinShowOptions options) override;

    QuorinSettings& settings() { return settings_; }
    bool started() const { return started_; }
    const std::string& game_id() const { return game_id_; }
    bool test_mode() const { return test_mode_; }

    void before_frame() override;

  private:
    // Puts the placement up; `ended` hears how (not called when it could not be shown).
    bool present(const std::string& placement, std::function<void(QuorinShowResult)> ended);
    bool online() const;
    double now() const;

    Engine& engine_;
    AdPresenter& presenter_;
    QuorinSettings settings_;
    AdEventQueue queue_;
    std::map<std::string, double> ready_at_;  // placements shown at least once
    double started_at_ = 0.0;
    std::string game_id_;
    bool test_mode_ = false;
    bool started_ = false;
};

}  // namespace kb
