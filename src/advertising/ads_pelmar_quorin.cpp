/*
 * Runs the game's ads over two networks, Pelmar (banners, interstitials and a rewarded video) and
 * Quorin (videos), and pays cash for rewarded ones. A manager takes its ad units in awake, then
 * start initialises the networks and requests the first ads if there is a connection. Game code
 * calls the show methods by the names registered at the end, and these check that an ad is ready
 * before showing it. Network events come back through weak handlers, so they may arrive after the
 * manager has gone. Rewards go into the engine's store through static methods that need no
 * manager.
 */
#include "advertising/ads_pelmar_quorin.h"

#include <charconv>
#include <stdexcept>

#include "advertising/video_result.h"
#include "engine/app_services/app_services.h"
#include "engine/core/decimal_text.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game_state/cash.h"

namespace kb {

Ref<AdsPelmarQuorin> AdsPelmarQuorin::instance;
std::string AdsPelmarQuorin::outputMessage;
// Highest reward serial paid so far. It is shared by the whole class, so a manager made for a
// later scene still knows what an earlier one has paid.
std::uint64_t AdsPelmarQuorin::lastPaidReward = 0;

namespace {

constexpr const char* kQuorinVideo = "Interstitial_Android";
constexpr const char* kQuorinRewarded = "Rewarded_Android";

}  // namespace

// Wraps a member function as an event callback that holds the manager weakly. A strong pointer
// here would keep the manager alive for as long as the network kept the callback.
template <class... Args>
std::function<void(Args...)> AdsPelmarQuorin::handler(void (AdsPelmarQuorin::*method)(Args...)) {
    std::weak_ptr<Component> self = weak_from_this();
    return [self, method](Args... args) {
        auto alive = self.lock();
        // Locking is not enough on its own: a destroyed component can still be in memory because
        // something else holds a pointer to it, and it must not handle events then.
        if (alive && !alive->is_destroyed()) {
            (static_cast<AdsPelmarQuorin*>(alive.get())->*method)(args...);
        }
    };
}

void AdsPelmarQuorin::awake() {
    // A destroyed manager (its scene unloaded) counts as absent: the newcomer takes over.
    if (!instance) {
        instance =
            Ref<AdsPelmarQuorin>(std::static_pointer_cast<AdsPelmarQuorin>(shared_from_this()));
    }
    // Test units overwrite the configured ids, so this has to happen in awake, before start passes
    // AppId to the network and requests ads with the others. Both banner ids get the same test
    // unit. Without a Pelmar network the ids become those of a default PelmarTestUnits.
    if (pelmarTestAds) {
        const PelmarNetwork* network = pelmar();
        const PelmarTestUnits units =
            network != nullptr ? network->test_units() : PelmarTestUnits{};
        BanerID = units.banner;
        pelmar_LargeBannerID = units.banner;
        InterstiolID = units.interstitial;
        RewardedID = units.rewarded;
        AppId = units.app;
    }
}

void AdsPelmarQuorin::start() {
    // Cleared before InitializeAds, which may request the large banner whose first load sets it.
    bannerOnce2 = false;
    if (IsInternetConnection()) {
        InitializeAds();
    } else {
        // Offline at the start is not final: CheckInitialization and the large banner's show and
        // hide try the initialisation again later.
        isAdsInitialized = false;
    }
}

void AdsPelmarQuorin::update() {
    // A smoothed frame time: each update closes a tenth of the gap to the newest frame. From 0
    // with steady frames of 0.02 s it goes to 0.002, then 0.0038, and so on towards 0.02.
    deltaTime += (engine().time().delta_time() - deltaTime) * 0.1f;
}

void AdsPelmarQuorin::on_destroy() {
    // The views go with the manager: a banner it showed must not stay over the next scene,
    // where nothing could hide it, nor a hidden one keep loading there.
    for (auto* view : {&bannerView, &largeBannerView}) {
        if (*view) {
            (*view)->destroy();
        }
    }
    if (interstitial) {
        interstitial->destroy();
    }
    // Done before the handler below is added, so that this manager does not leave two handlers
    // that pay on the same video.
    remove_rewarded_handlers();
    if (rewardBasedVideo != nullptr && rewardBasedVideo->is_showing()) {
        // The video this manager may have shown is still playing: its reward is still paid
        // when it comes, once, though the manager has gone.
        PelmarRewardedVideo* video = rewardBasedVideo;
        // The handlers below capture the engine and the video, not this manager, because they run
        // after it has gone. The video belongs to the network, not to the manager.
        Engine* owner = &engine();
        // Each token is known only once add has returned, but the closing handler needs both of
        // them. Sharing the pair lets that handler read values filled in after it was made.
        auto tokens = std::make_shared<std::pair<int, int>>(0, 0);
        tokens->first =
            video->on_rewarded.add([owner](const PelmarRewardedVideo&, const PelmarReward& reward) {
                pay_reward_event(*owner, reward);
            });
        // Closing the video takes away both handlers, this one included. Left in place, they would
        // go on paying for later videos on the same shared object.
        tokens->second = video->on_closed.add([video, tokens](const PelmarRewardedVideo&) {
            video->on_rewarded.remove(tokens->first);
            video->on_closed.remove(tokens->second);
        });
    }
}

// True for any value but 0 under the key. The large banner's request, show and hide ask this
// before doing anything else.
bool AdsPelmarQuorin::ads_removed() const {
    return engine().store().read("remove_ads") != 0;
}

// Looked up afresh on each call and null when the engine has no such system, so callers check the
// result before using it.
PelmarNetwork* AdsPelmarQuorin::pelmar() const {
    return engine().system<PelmarNetwork>();
}

QuorinNetwork* AdsPelmarQuorin::quorin() const {
    return engine().system<QuorinNetwork>();
}

bool AdsPelmarQuorin::IsInternetConnection() {
    // Online over the carrier's data network or a local network; a build without the
    // application services counts as offline.
    const AppServices* app = engine().system<AppServices>();
    // The answer is also kept in the member, which the registered isInternetAvailable field
    // reports; that field is therefore as old as the last call.
    isInternetAvailable = app != nullptr && app->reachability() != Reachability::NotReachable;
    return isInternetAvailable;
}

// ---- Start-up ----

void AdsPelmarQuorin::initialise_networks() {
    // Throws when a network that is needed is absent; InitializeAds turns that into a flag. The
    // network is initialised before any ad is requested from it.
    PelmarNetwork* network = pelmar();
    if (network == nullptr) {
        throw std::runtime_error("no Pelmar network in this build");
    }
    network->set_pause_on_background(true);
    network->initialize(AppId);
    if (largeBanner_Pelmar) {
        RequestLargeBanner();
    }
    if (interstitial_pelmar) {
        RequestInterstitial();
    }
    if (rewardedVideo_pelmar) {
        // Points at the network's own video object, so it is never deleted here. It stays null
        // until this line runs, which is why the rewarded methods test it.
        rewardBasedVideo = &network->rewarded_video();
        // Handlers go on before the request, so that the outcome of this first load is not missed.
        add_rewarded_handlers();
        RequestRewardBasedVideo();
    }
    // Quorin comes last: if it throws, the Pelmar requests above have already been made, yet the
    // manager counts as not initialised.
    if (QuorinAds) {
        InitQuorinAds();
    }
}

void AdsPelmarQuorin::InitializeAds() {
    try {
        initialise_networks();
        // Reached only if nothing above threw. A large banner that fails does not count, since
        // RequestLargeBanner catches its own exceptions.
        isAdsInitialized = true;
    } catch (...) {
        // A network that refuses ends the initialisation silently. A manager that was
        // initialised before no longer counts as initialised: its networks just failed.
        isAdsInitialized = false;
    }
}

// Throws if the network is absent. InitializeAds catches that, but this method is also registered
// by itself, and a direct caller gets the exception.
void AdsPelmarQuorin::InitQuorinAds() {
    QuorinNetwork* network = quorin();
    if (network == nullptr) {
        throw std::runtime_error("no Quorin network in this build");
    }
    network->initialize(QuorinID, quorinTestAds);
}

// Reports the state from before the call. The first call on an uninitialised manager returns false
// even if InitializeAds then succeeds; the next one returns true.
bool AdsPelmarQuorin::CheckInitialization() {
    if (isAdsInitialized) {
        return true;
    }
    InitializeAds();
    return false;
}

void AdsPelmarQuorin::add_rewarded_handlers() {
    // Once per manager: a second initialisation must not make one reward pay twice.
    if (rewardedTokens || rewardBasedVideo == nullptr) {
        return;
    }
    PelmarRewardedVideo& v = *rewardBasedVideo;
    // Each add returns a token that is the means of removing that handler later, so all seven are
    // kept together.
    RewardedTokens t;
    t.loaded = v.on_loaded.add(handler(&AdsPelmarQuorin::HandleRewardBasedVideoLoaded));
    t.failed =
        v.on_failed_to_load.add(handler(&AdsPelmarQuorin::HandleRewardBasedVideoFailedToLoad));
    t.opening = v.on_opening.add(handler(&AdsPelmarQuorin::HandleRewardBasedVideoOpened));
    t.started = v.on_started.add(handler(&AdsPelmarQuorin::HandleRewardBasedVideoStarted));
    t.rewarded = v.on_rewarded.add(handler(&AdsPelmarQuorin::HandleRewardBasedVideoRewarded));
    t.closed = v.on_closed.add(handler(&AdsPelmarQuorin::HandleRewardBasedVideoClosed));
    t.left = v.on_leaving_application.add(
        handler(&AdsPelmarQuorin::HandleRewardBasedVideoLeftApplication));
    rewardedTokens = t;
}

void AdsPelmarQuorin::remove_rewarded_handlers() {
    if (!rewardedTokens || rewardBasedVideo == nullptr) {
        return;
    }
    PelmarRewardedVideo& v = *rewardBasedVideo;
    v.on_loaded.remove(rewardedTokens->loaded);
    v.on_failed_to_load.remove(rewardedTokens->failed);
    v.on_opening.remove(rewardedTokens->opening);
    v.on_started.remove(rewardedTokens->started);
    v.on_rewarded.remove(rewardedTokens->rewarded);
    v.on_closed.remove(rewardedTokens->closed);
    v.on_leaving_application.remove(rewardedTokens->left);
    // Empties the tokens, so that a second call does nothing and add_rewarded_handlers could add
    // its handlers again.
    rewardedTokens.reset();
}

// ---- Banners ----

void AdsPelmarQuorin::show_small_banner(PelmarAdSize size, PelmarAdPosition position) {
    PelmarNetwork* network = pelmar();
    if (network == nullptr) {
        return;  // no Pelmar client in this build: there is no banner to make
    }
    const std::string unit = BanerID;
    // The old banner is destroyed before its pointer is overwritten; otherwise it could stay on
    // the screen with nothing left here to remove it.
    if (bannerView) {
        bannerView->destroy();
    }
    bannerView = network->create_banner_view(unit, size, position);
    // A new view starts without handlers, so they are added for each banner, before load_ad so
    // that its events are heard. No tokens are kept, because these handlers are not removed one by
    // one.
    bannerView->on_loaded.add(handler(&AdsPelmarQuorin::HandleAdLoaded));
    bannerView->on_failed_to_load.add(handler(&AdsPelmarQuorin::HandleAdFailedToLoad));
    bannerView->on_opening.add(handler(&AdsPelmarQuorin::HandleAdOpened));
    bannerView->on_closed.add(handler(&AdsPelmarQuorin::HandleAdClosed));
    bannerView->on_leaving_application.add(handler(&AdsPelmarQuorin::HandleAdLeftApplication));
    bannerView->load_ad(CreateAdRequest());
}

void AdsPelmarQuorin::ShowBanerTop() {
    show_small_banner(PelmarAdSize::Banner, PelmarAdPosition::Top);
}

void AdsPelmarQuorin::ShowBanerBottom() {
    show_small_banner(PelmarAdSize::Banner, PelmarAdPosition::Bottom);
}

void AdsPelmarQuorin::ShowBanerSmartTop() {
    show_small_banner(PelmarAdSize::SmartBanner, PelmarAdPosition::Top);
}

void AdsPelmarQuorin::ShowBanerSmartBottem() {
    show_small_banner(PelmarAdSize::SmartBanner, PelmarAdPosition::Bottom);
}

// Destroys the banner instead of hiding it, so showing one again makes and loads a new view. The
// pointer stays set, which means destroy can be called again on the same view by the next show or
// by on_destroy.
void AdsPelmarQuorin::HideBaner() {
    if (bannerView) {
        bannerView->destroy();
    }
}

void AdsPelmarQuorin::RequestLargeBanner() {
    if (ads_removed()) {
        return;
    }
    try {
        if (largeBannerView) {
            // A second request leaves the manager with an inert large banner for good.
            largeBannerView->destroy();
            return;
        }
        PelmarNetwork* network = pelmar();
        if (network == nullptr) {
            return;
        }
        largeBannerView = network->create_banner_view(
            pelmar_LargeBannerID, PelmarAdSize::MediumRectangle, PelmarAdPosition::BottomLeft);
        // The token is kept because HandleLargeBannerAdLeftApplication removes this handler by it.
        largeBannerLoadedToken =
            largeBannerView->on_loaded.add(handler(&AdsPelmarQuorin::HandleLargeBannerAdLoaded));
        largeBannerView->load_ad(CreateAdRequest());
        // The banner loads out of sight and waits for ShowLargePelmarBanner.
        largeBannerView->hide();
    } catch (...) {
        // The large banner's failures end its request silently.
    }
}

void AdsPelmarQuorin::HandleLargeBannerAdLoaded(const PelmarAd&) {
    // Only the first load hides the banner. A later load, such as a refresh while the banner is on
    // show, leaves it visible.
    if (!bannerOnce2 && largeBannerView) {
        largeBannerView->hide();
    }
    // From here on the large banner can be shown and hidden; until then both calls return early.
    bannerOnce2 = true;
}

void AdsPelmarQuorin::ShowLargePelmarBanner() {
    if (ads_removed() || !IsInternetConnection()) {
        return;
    }
    // This call just starts the networks and shows nothing. The banner has to load first, so it
    // takes a later call to show it.
    if (!isAdsInitialized) {
        InitializeAds();
        return;
    }
    if (!bannerOnce2) {
        return;
    }
    try {
        if (largeBannerView) {
            largeBannerView->show();
        }
    } catch (...) {
    }
}

// Unlike showing, hiding does not ask for a connection, so a banner on the screen can still be
// hidden after going offline.
void AdsPelmarQuorin::HideLargePelmarBanner() {
    if (ads_removed() || !bannerOnce2) {
        return;
    }
    try {
        if (isAdsInitialized) {
            if (largeBannerView) {
                largeBannerView->hide();
            }
        } else {
            // Reached when the banner has loaded but the initialisation failed, for example
            // because Quorin threw after the large banner had been requested.
            InitializeAds();
        }
    } catch (...) {
    }
}

void AdsPelmarQuorin::DestroyLargeBanner() {}

// Registered as a callable operation and not attached to any event here. If it runs before the
// first load, bannerOnce2 is not set by that load.
void AdsPelmarQuorin::HandleLargeBannerAdLeftApplication() {
    if (largeBannerView) {
        largeBannerView->on_loaded.remove(largeBannerLoadedToken);
        largeBannerLoadedToken = 0;
        // Its leaving-the-application handler was never added: nothing more to remove.
    }
}

// The small banner's five handlers only write to the log; none of them changes the manager's state
// or asks for another ad.
void AdsPelmarQuorin::HandleAdLoaded(const PelmarAd&) {
    log_info("HandleAdLoaded event received");
}

void AdsPelmarQuorin::HandleAdFailedToLoad(const PelmarAd&, const PelmarLoadFailure& args) {
    log_info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdsPelmarQuorin::HandleAdOpened(const PelmarAd&) {
    log_info("HandleAdOpened event received");
}

void AdsPelmarQuorin::HandleAdClosed(const PelmarAd&) {
    log_info("HandleAdClosed event received");
}

void AdsPelmarQuorin::HandleAdLeftApplication(const PelmarAd&) {
    log_info("HandleAdLeftApplication event received");
}

// ---- Full-screen ads ----

bool AdsPelmarQuorin::quorin_ready(const std::string& placement) const {
    // False when there is no Quorin network, so callers that got true may use quorin() without a
    // null check.
    const QuorinNetwork* network = quorin();
    return network != nullptr && network->is_ready(placement);
}

bool AdsPelmarQuorin::interstitial_loaded() const {
    return interstitial && interstitial->is_loaded();
}

bool AdsPelmarQuorin::rewarded_loaded() const {
    return rewardBasedVideo != nullptr && rewardBasedVideo->is_loaded();
}

// Every request makes a new interstitial with its own handlers and destroys the one before. With
// no Pelmar network it returns first and leaves any existing interstitial alone.
void AdsPelmarQuorin::RequestInterstitial() {
    PelmarNetwork* network = pelmar();
    if (network == nullptr) {
        return;
    }
    const std::string unit = InterstiolID;
    if (interstitial) {
        interstitial->destroy();
    }
    interstitial = network->create_interstitial(unit);
    interstitial->on_loaded.add(handler(&AdsPelmarQuorin::HandleInterstitialLoaded));
    interstitial->on_failed_to_load.add(handler(&AdsPelmarQuorin::HandleInterstitialFailedToLoad));
    interstitial->on_opening.add(handler(&AdsPelmarQuorin::HandleInterstitialOpened));
    interstitial->on_closed.add(handler(&AdsPelmarQuorin::HandleInterstitialClosed));
    interstitial->on_leaving_application.add(
        handler(&AdsPelmarQuorin::HandleInterstitialLeftApplication));
    interstitial->load_ad(CreateAdRequest());
}

// The network's one video object is loaded again and again, so no handlers are added here. Before
// initialise_networks has set the pointer, this does nothing.
void AdsPelmarQuorin::RequestRewardBasedVideo() {
    if (rewardBasedVideo != nullptr) {
        rewardBasedVideo->load_ad(CreateAdRequest(), RewardedID);
    }
}

void AdsPelmarQuorin::ShowInterstitialcall() {
    if (interstitial_loaded()) {
        interstitial->show();
    }
    // Requested whether or not one was shown, so that an interstitial is being loaded for the next
    // call.
    RequestInterstitial();
}

// A new load is asked for only when nothing was ready; showing a video does not request the next
// one.
void AdsPelmarQuorin::ShowRewardBasedVideo() {
    if (rewarded_loaded()) {
        rewardBasedVideo->show();
        return;
    }
    log_info("Reward based video ad is not ready yet");
    RequestRewardBasedVideo();
}

// Prefers Pelmar and falls back to Quorin. When the Quorin video is shown, no interstitial is
// requested; when neither is ready, the request prepares one for a later call.
void AdsPelmarQuorin::PelmarInterstitial_QuorinSimpleVideo() {
    if (interstitial_loaded()) {
        interstitial->show();
        RequestInterstitial();
        return;
    }
    if (quorin_ready(kQuorinVideo)) {
        quorin()->show();
        return;
    }
    RequestInterstitial();
}

// The same pair with Quorin first. Pelmar's interstitial is requested anew whenever Quorin had
// nothing ready, even if one has just been shown.
void AdsPelmarQuorin::QuorinSimpleVideo_PelmarInterstitial() {
    if (quorin_ready(kQuorinVideo)) {
        quorin()->show();
        return;
    }
    if (interstitial_loaded()) {
        interstitial->show();
    }
    RequestInterstitial();
}

void AdsPelmarQuorin::show_rewarded_quorin() {
    // The result may come after this manager has gone with its scene: the callback holds
    // only the engine, which outlives every scene.
    Engine* owner = &engine();
    // The manager is held weakly beside the engine, so the callback can tell whether it is still
    // there.
    std::weak_ptr<Component> self = weak_from_this();
    QuorinShowOptions options;
    options.resultCallback = [owner, self](QuorinShowResult result) {
        auto alive = self.lock();
        // Both branches end in show_result with the same engine, so the outcome is settled alike
        // whether or not the manager is still there.
        if (alive && !alive->is_destroyed()) {
            static_cast<AdsPelmarQuorin*>(alive.get())->HandleShowResult(result);
        } else {
            show_result(*owner, result);
        }
    };
    // Callers have checked quorin_ready for this placement, so the network is known to exist here.
    quorin()->show(kQuorinRewarded, std::move(options));
}

// At most one video is shown, Quorin's if both are ready. With neither ready nothing happens, and
// no load is requested.
void AdsPelmarQuorin::QuorinRewardedVideo_PelmarRewardedVedio() {
    if (quorin_ready(kQuorinRewarded)) {
        show_rewarded_quorin();
    } else if (rewarded_loaded()) {
        rewardBasedVideo->show();
    }
}

void AdsPelmarQuorin::PelmarRewardedVedio_QuorinRewardedVideo() {
    if (rewarded_loaded()) {
        rewardBasedVideo->show();
    } else if (quorin_ready(kQuorinRewarded)) {
        show_rewarded_quorin();
    }
}

void AdsPelmarQuorin::SimpleVideoAD() {
    if (quorin_ready(kQuorinVideo)) {
        quorin()->show();
    }
}

void AdsPelmarQuorin::watch_video() {
    if (quorin_ready(kQuorinRewarded)) {
        show_rewarded_quorin();
    }
}

void AdsPelmarQuorin::HandleShowResult(QuorinShowResult result) {
    show_result(engine(), result);
}

// Static, so that the callback can settle a result without a manager. The result is passed on as a
// plain number, so the order of QuorinShowResult's values matters to settle_video_result.
void AdsPelmarQuorin::show_result(Engine& engine, QuorinShowResult result) {
    settle_video_result(engine.store(), static_cast<int>(result), kReward);
}

// Used for the log line only; the cash paid does not depend on the amount the network reports.
std::string AdsPelmarQuorin::amount_text(double amount) {
    return shortest_decimal(amount);
}

void AdsPelmarQuorin::pay_reward_event(Engine& engine, const PelmarReward& reward) {
    // One reward event pays once, however many managers hear it.
    if (reward.serial != 0 && reward.serial <= lastPaidReward) {
        return;
    }
    // Pays the game's fixed kReward, not reward.amount. The serial is recorded afterwards, so an
    // exception from add_cash does not mark the event as paid.
    add_cash(engine.store(), kReward);
    if (reward.serial != 0) {
        lastPaidReward = reward.serial;
    }
}

// As with the banner, the interstitial's handlers only log. New interstitials are requested by the
// show methods, not when one closes or fails.
void AdsPelmarQuorin::HandleInterstitialLoaded(const PelmarAd&) {
    log_info("HandleInterstitialLoaded event received");
}

void AdsPelmarQuorin::HandleInterstitialFailedToLoad(const PelmarAd&,
                                                     const PelmarLoadFailure& args) {
    log_info("HandleInterstitialFailedToLoad event received with message: " + args.message);
}

void AdsPelmarQuorin::HandleInterstitialOpened(const PelmarAd&) {
    log_info("HandleInterstitialOpened event received");
}

void AdsPelmarQuorin::HandleInterstitialClosed(const PelmarAd&) {
    log_info("HandleInterstitialClosed event received");
}

void AdsPelmarQuorin::HandleInterstitialLeftApplication(const PelmarAd&) {
    log_info("HandleInterstitialLeftApplication event received");
}

void AdsPelmarQuorin::HandleRewardBasedVideoLoaded(const PelmarRewardedVideo&) {
    log_info("HandleRewardBasedVideoLoaded event received");
}

void AdsPelmarQuorin::HandleRewardBasedVideoFailedToLoad(const PelmarRewardedVideo&,
                                                         const PelmarLoadFailure& args) {
    log_info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
}

void AdsPelmarQuorin::HandleRewardBasedVideoOpened(const PelmarRewardedVideo&) {
    log_info("HandleRewardBasedVideoOpened event received");
}

void AdsPelmarQuorin::HandleRewardBasedVideoStarted(const PelmarRewardedVideo&) {
    log_info("HandleRewardBasedVideoStarted event received");
}

void AdsPelmarQuorin::HandleRewardBasedVideoRewarded(const PelmarRewardedVideo&,
                                                     const PelmarReward& args) {
    // Pays before building the log text. This is the one rewarded video handler that does more
    // than log.
    pay_reward_event(engine(), args);
    log_info("HandleRewardBasedVideoRewarded event received for " + amount_text(args.amount) + " " +
             args.type);
}

void AdsPelmarQuorin::HandleRewardBasedVideoClosed(const PelmarRewardedVideo&) {
    log_info("HandleRewardBasedVideoClosed event received");
}

void AdsPelmarQuorin::HandleRewardBasedVideoLeftApplication(const PelmarRewardedVideo&) {
    log_info("HandleRewardBasedVideoLeftApplication event received");
}

// Makes the methods and fields reachable by name. The strings are what callers look up, so odd
// spellings such as ShowBanerSmartBottem must stay as they are unless every user of the name
// changes too. The three fields given as lambdas go through accessors and are turned into text for
// reading.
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
        .class_field("instance", &AdsPelmarQuorin::instance, nullptr)
        .hidden_class_field("lastPaidReward", &AdsPelmarQuorin::lastPaidReward, 0)
        .hidden_class_field("outputMessage", &AdsPelmarQuorin::outputMessage, "");
}

}  // namespace kb
