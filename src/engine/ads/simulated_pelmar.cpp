/*
 * Plays the Pelmar network without a server: loads succeed or fail by the settings after a delay,
 * and full-screen ads are handed to the presenter. The ad objects start loads through the network
 * and get their results from a timed queue that before_frame drains, so events reach the game from
 * there and not from inside the call that caused them. Loads asked for before initialize() wait in
 * a list until the network has started. Queued work carries a weak reference to its ad object,
 * next to callbacks that use a bare pointer to it.
 */
#include "engine/ads/simulated_pelmar.h"

#include <atomic>
#include <stdexcept>

#include "engine/ads/ad_presenter.h"
#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

namespace {

// Used both for a start that fails offline and for a load that comes due offline.
constexpr const char* kOfflineMessage = "No network connection";

// Reward events are numbered across the whole run, whichever network object raised them.
std::atomic<std::uint64_t> next_reward_serial{1};

// The slot is shared with the presenter and doubles as the sign of life: a null slot means
// destroyed. The presenter's list holds weak references, so the banner leaves the screen when this
// view lets go of its slot.
class SimBannerView : public PelmarBannerView, public std::enable_shared_from_this<SimBannerView> {
  public:
    SimBannerView(SimulatedPelmar& network, std::string unit, PelmarAdSize size,
                  PelmarAdPosition position)
        : network_(network), unit_(std::move(unit)) {
        BannerSlot slot;
        slot.network = "Pelmar";
        slot.ad_unit_id = unit_;
        slot.size = size;
        slot.position = position;
        // The new slot is neither loaded nor visible, so nothing appears until a load has filled.
        slot_ = network_.presenter().add_banner(slot);
    }
    const std::string& ad_unit_id() const override { return unit_; }

    void load_ad(const PelmarAdRequest&) override {
        if (!slot_) {
            return;
        }
        // Numbers the loads so that a late result can be recognised. After two quick calls the
        // counter is 2; the first result carries 1 and is dropped, so just the second raises an
        // event.
        const int load = ++loads_;
        network_.load(weak_from_this(), network_.settings().banner,
                      [this, load](bool filled, const std::string& failure) {
                          if (!slot_ || load != loads_) {
                              return;  // destroyed, or a newer load replaced this one
                          }
                          // A failed reload does not touch the slot, so a banner that was already
                          // showing stays up.
                          if (filled) {
                              // A banner shows itself as soon as it has loaded.
                              slot_->loaded = true;
                              // This also overrides a hide() made while the load was running; to
                              // keep the banner hidden, hide it again once it has loaded.
                              slot_->visible = true;
                              on_loaded.raise(*this);
                          } else {
                              on_failed_to_load.raise(*this, PelmarLoadFailure{failure});
                          }
                      });
    }
    // Changes visibility alone: before the first filled load the banner still has nothing to put
    // on the screen.
    void show() override {
        if (slot_) {
            slot_->visible = true;
        }
    }
    void hide() override {
        if (slot_) {
            slot_->visible = false;
        }
    }
    void destroy() override {
        // A load still in the queue finds the null slot and ends without raising anything.
        slot_.reset();  // off the screen for good
        clear_events();
    }

  private:
    SimulatedPelmar& network_;
    std::string unit_;
    std::shared_ptr<BannerSlot> slot_;
    int loads_ = 0;
};

// One load allows one show. The show hands the presenter a FullScreenAd whose callbacks hold weak
// references, so an ad on the screen does not keep this object alive.
class SimInterstitial : public PelmarInterstitial,
                        public std::enable_shared_from_this<SimInterstitial> {
  public:
    SimInterstitial(SimulatedPelmar& network, std::string unit)
        : network_(network), unit_(std::move(unit)) {}
    const std::string& ad_unit_id() const override { return unit_; }

    void load_ad(const PelmarAdRequest&) override {
        if (destroyed_) {
            return;
        }
        const int load = ++loads_;
        // Asking for a new load gives up the one already held, so is_loaded() is false until the
        // new result arrives.
        loaded_ = false;
        network_.load(weak_from_this(), network_.settings().interstitial,
                      [this, load](bool filled, const std::string& failure) {
                          if (destroyed_ || load != loads_) {
                              return;
                          }
                          loaded_ = filled;
                          if (filled) {
                              on_loaded.raise(*this);
                          } else {
                              on_failed_to_load.raise(*this, PelmarLoadFailure{failure});
                          }
                      });
    }
    bool is_loaded() const override { return loaded_ && !destroyed_; }
    void show() override {
        AdPresenter& presenter = network_.presenter();
        if (!is_loaded() || presenter.fullscreen_up()) {
            return;  // another full-screen ad is up: this one stays loaded for later
        }
        // Cleared before the viewer is consulted, so a show that fails also uses up the load. That
        // path raises no event; the game has to load again.
        loaded_ = false;  // an interstitial is shown once
        if (presenter.viewer() == AdViewer::Fail) {
            log_info("Pelmar: the interstitial could not be shown");
            return;
        }
        FullScreenAd ad;
        ad.network = "Pelmar";
        ad.title = "Interstitial";
        ad.ad_unit_id = unit_;
        ad.seconds = network_.settings().interstitial.show_seconds;
        std::weak_ptr<SimInterstitial> self = weak_from_this();
        ad.on_closed = [self](bool) {
            if (auto me = self.lock()) {
                me->raise_later(me->on_closed);
            }
        };
        ad.on_clicked = [self] {
            if (auto me = self.lock()) {
                me->raise_later(me->on_leaving_application);
            }
        };
        // The opening event is queued only when the presenter accepted the ad, so a refused one is
        // not announced.
        if (presenter.open(std::move(ad))) {
            raise_later(on_opening);
        }
    }
    void destroy() override {
        // An interstitial already on the screen stays there until it is closed; it only
        // stops reporting.
        destroyed_ = true;
        loaded_ = false;
        clear_events();
    }

  private:
    // Takes the event by reference to a member of this object, so the queued call may run only
    // while the object lives; hence the weak owner passed along. The flag is tested again when the
    // call runs, because destroy() may come between queueing and raising.
    void raise_later(AdEvent<const PelmarAd&>& event) {
        network_.post(weak_from_this(), [this, &event] {
            if (!destroyed_) {
                event.raise(*this);
            }
        });
    }

    SimulatedPelmar& network_;
    std::string unit_;
    int loads_ = 0;
    bool loaded_ = false;
    bool destroyed_ = false;
};

// Has no destroy(): the network makes one of these and reuses it for all rewarded videos. showing_
// covers the time from a successful open until the closed event is raised, a little longer than
// the ad is on the screen.
class SimRewardedVideo : public PelmarRewardedVideo,
                         public std::enable_shared_from_this<SimRewardedVideo> {
  public:
    explicit SimRewardedVideo(SimulatedPelmar& network) : network_(network) {}

    void load_ad(const PelmarAdRequest&, const std::string& ad_unit_id) override {
        unit_ = ad_unit_id;
        const int load = ++loads_;
        // Unlike an interstitial, a video already loaded stays available while the next one loads;
        // the new result then decides, and a failed one takes it away.
        network_.load(weak_from_this(), network_.settings().rewarded,
                      [this, load](bool filled, const std::string& failure) {
                          if (load != loads_) {
                              return;
                          }
                          loaded_ = filled;
                          if (filled) {
                              on_loaded.raise(*this);
                          } else {
                              on_failed_to_load.raise(*this, PelmarLoadFailure{failure});
                          }
                      });
    }
    bool is_loaded() const override { return loaded_; }
    bool is_showing() const override { return showing_; }
    void show() override {
        AdPresenter& presenter = network_.presenter();
        if (!loaded_ || showing_ || presenter.fullscreen_up()) {
            return;
        }
        // As with the interstitial, a show that fails for the viewer still spends the loaded
        // video.
        loaded_ = false;
        if (presenter.viewer() == AdViewer::Fail) {
            log_info("Pelmar: the rewarded video could not be shown");
            return;
        }
        FullScreenAd ad;
        ad.network = "Pelmar";
        ad.title = "Rewarded video";
        ad.ad_unit_id = unit_;
        ad.seconds = network_.settings().rewarded.show_seconds;
        ad.rewarded = true;
        // Type and amount are fixed when the video is shown. The serial stays 0 until the
        // countdown has run out, because a skipped video earns none.
        PelmarReward reward{network_.settings().reward_type, network_.settings().reward_amount, 0};
        std::weak_ptr<SimRewardedVideo> self = weak_from_this();
        // The lambda is mutable because it writes the serial into its own copy of the reward. The
        // first payout of the run gets 1, the next 2, so a receiver can tell two equal rewards
        // apart.
        ad.on_completed = [self, reward]() mutable {
            if (auto me = self.lock()) {
                reward.serial = next_reward_serial++;
                me->network_.post(self,
                                  [me = me.get(), reward] { me->on_rewarded.raise(*me, reward); });
            }
        };
        ad.on_closed = [self](bool) {
            if (auto me = self.lock()) {
                me->network_.post(self, [me = me.get()] {
                    // Cleared before the event is raised, so a handler already sees is_showing()
                    // as false and may show the next video if one is loaded.
                    me->showing_ = false;
                    me->on_closed.raise(*me);
                });
            }
        };
        ad.on_clicked = [self] {
            if (auto me = self.lock()) {
                me->network_.post(self, [me = me.get()] { me->on_leaving_application.raise(*me); });
            }
        };
        if (presenter.open(std::move(ad))) {
            showing_ = true;
            // Both events go into one queued call, which fixes their order: opening first, then
            // started.
            network_.post(weak_from_this(), [this] {
                on_opening.raise(*this);
                on_started.raise(*this);
            });
        }
    }

  private:
    SimulatedPelmar& network_;
    std::string unit_;
    int loads_ = 0;
    bool loaded_ = false;
    bool showing_ = false;
};

}  // namespace

// The return after the switch serves a value outside the enum; it is named like the standard
// banner.
const char* pelmar_size_name(PelmarAdSize size) {
    switch (size) {
        case PelmarAdSize::Banner:
            return "banner";
        case PelmarAdSize::SmartBanner:
            return "smart banner";
        case PelmarAdSize::MediumRectangle:
            return "medium rectangle";
    }
    return "banner";
}

// A position added to the enum needs a case here, or it would be reported as "top".
const char* pelmar_position_name(PelmarAdPosition position) {
    switch (position) {
        case PelmarAdPosition::Top:
            return "top";
        case PelmarAdPosition::Bottom:
            return "bottom";
        case PelmarAdPosition::TopLeft:
            return "top-left";
        case PelmarAdPosition::TopRight:
            return "top-right";
        case PelmarAdPosition::BottomLeft:
            return "bottom-left";
        case PelmarAdPosition::BottomRight:
            return "bottom-right";
        case PelmarAdPosition::Center:
            return "centre";
    }
    return "top";
}

// The video gets a reference to a network still under construction, which works because its
// constructor merely stores it. It is made with make_shared because it hands out weak references
// to itself.
SimulatedPelmar::SimulatedPelmar(Engine& engine, AdPresenter& presenter, PelmarSettings settings)
    : engine_(engine), presenter_(presenter), settings_(std::move(settings)) {
    rewarded_ = std::make_shared<SimRewardedVideo>(*this);
}

SimulatedPelmar::~SimulatedPelmar() = default;

// Asked afresh at each use, so the connection may come and go during a run. An engine without
// AppServices counts as offline.
bool SimulatedPelmar::online() const {
    const AppServices* app = engine_.system<AppServices>();
    return app != nullptr && app->reachability() != Reachability::NotReachable;
}

// The checks come before any state changes: a start that throws leaves the waiting loads in place
// for a later attempt. A repeated call passes the same checks, so it can throw after an earlier
// success; otherwise it just replaces the application id.
void SimulatedPelmar::initialize(const std::string& app_id) {
    if (!online()) {
        throw std::runtime_error(std::string("Pelmar: ") + kOfflineMessage);
    }
    if (settings_.refuse_start) {
        throw std::runtime_error(settings_.start_failure_message);
    }
    app_id_ = app_id;
    if (started_) {
        return;
    }
    started_ = true;
    log_info("Pelmar: started with application " + app_id);
    std::vector<Waiting> waiting;
    // Empties the member list in one step, so a load is scheduled once. Delays count from the
    // start of the network: a 2 second load asked for at 3 and released by a start at 10 comes due
    // at 12.
    waiting.swap(waiting_for_start_);
    for (Waiting& w : waiting) {
        schedule(std::move(w));
    }
}

// The network keeps no reference to the view, so its life is in the caller's hands. make_shared is
// needed because load_ad() calls weak_from_this(). Creating and loading a view are allowed before
// the network has started.
std::shared_ptr<PelmarBannerView> SimulatedPelmar::create_banner_view(const std::string& ad_unit_id,
                                                                      PelmarAdSize size,
                                                                      PelmarAdPosition position) {
    return std::make_shared<SimBannerView>(*this, ad_unit_id, size, position);
}

std::shared_ptr<PelmarInterstitial> SimulatedPelmar::create_interstitial(
    const std::string& ad_unit_id) {
    return std::make_shared<SimInterstitial>(*this, ad_unit_id);
}

PelmarRewardedVideo& SimulatedPelmar::rewarded_video() {
    return *rewarded_;
}

// `owner` must be the object that `done` works on, since the ad classes capture a bare pointer in
// `done`.
void SimulatedPelmar::load(std::weak_ptr<const void> owner, const AdKindSettings& kind,
                           LoadDone done) {
    Waiting w{std::move(owner), kind, std::move(done)};
    if (started_) {
        schedule(std::move(w));
    } else {
        waiting_for_start_.push_back(std::move(w));  // loads begin once the network starts
    }
}

void SimulatedPelmar::schedule(Waiting w) {
    // Measured on the unscaled clock, the same one that before_frame compares against; mixing in
    // another clock would shift the delays.
    const double due = engine_.time().unscaled_time() + w.kind.load_seconds;
    queue_.post(due, w.owner, [this, kind = w.kind, done = std::move(w.done)] {
        // The connection is tested when the load comes due, not when it was asked for: one
        // requested online fails if the connection has gone by then, even with `fill` set.
        if (!online()) {
            done(false, kOfflineMessage);
        } else {
            done(kind.fill, kind.fill ? std::string() : kind.failure_message);
        }
    });
}

// Due at once, yet it still waits for before_frame, so a caller finishes its own work before
// handlers run.
void SimulatedPelmar::post(std::weak_ptr<const void> owner, std::function<void()> event) {
    queue_.post(engine_.time().unscaled_time(), std::move(owner), std::move(event));
}

// The one place where the queue is drained: without this call no load finishes and no event is
// raised.
void SimulatedPelmar::before_frame() {
    queue_.run_due(engine_.time().unscaled_time());
}

}  // namespace kb
