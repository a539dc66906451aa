// The simulated ad networks and their screen: loads after their delays and from the queue,
// fill and failure, placements of any name, show results exactly once and in a later frame,
// the full-screen ad's countdown, viewer and close button, and the game's input and sound
// held while it is up.
#include <gtest/gtest.h>

#include "ads/ads_world.h"
#include "engine/ads/ad_event_queue.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"

namespace kb {
namespace {

using testing::AdsWorld;

// Drives the two simulated ad networks, the screen they show on, the settings parser and the event
// queue. Most tests build an AdsWorld, start a network or open an ad, then run frames of its fixed
// 60 Hz clock until callbacks have filled local counters and vectors. Nothing is delivered by a
// load or show call itself, so a test has to let time pass before it checks a result. The screen
// holds one full-screen ad at a time, whether a network or the test opened it. The parser and
// queue tests need no engine.
TEST(PelmarNetwork, LoadsComeFromTheQueueAfterTheirDelayAndOnlyOnceStarted) {
    AdsWorld w;
    auto banner =
        w.pelmar().create_banner_view("unit", PelmarAdSize::Banner, PelmarAdPosition::Top);
    int loaded = 0;
    banner->on_loaded.add([&](const PelmarAd&) { ++loaded; });
    banner->load_ad({});
    w.seconds(3);
    EXPECT_EQ(loaded, 0) << "nothing loads before the network has started";
    w.pelmar().initialize("app");
    EXPECT_EQ(loaded, 0) << "never from inside the call";
    // The load asked for before the start was kept, since no second load_ad follows. Its delay
    // counts from initialize: 0.9 s is 54 frames, still too early, and 12 more frames bring it in.
    w.seconds(0.9);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(w.banners(false, true), 0);
    w.seconds(0.2);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(w.banners(false, true), 1) << "a banner shows itself once loaded";

    banner->hide();
    EXPECT_EQ(w.banners(false, true), 0);
    banner->destroy();
    banner->show();
    banner->load_ad({});
    // Long enough for a load to arrive if the destroyed banner had accepted one. The count below
    // takes in hidden banners too, so it proves the banner is gone and not just out of sight.
    w.seconds(2);
    EXPECT_EQ(w.banners(false), 0) << "a destroyed banner is gone and inert";
    EXPECT_EQ(loaded, 1);
}

TEST(PelmarNetwork, NoFillAndOfflineFailWithTheirMessagesAndOfflineStartsNothing) {
    AdsWorld w;
    w.pelmar().initialize("app");
    w.pelmar().settings().interstitial.fill = false;
    w.pelmar().settings().interstitial.failure_message = "Nothing to show";
    auto ad = w.pelmar().create_interstitial("unit");
    std::vector<std::string> failures;
    ad->on_failed_to_load.add(
        [&](const PelmarAd&, const PelmarLoadFailure& f) { failures.push_back(f.message); });
    ad->load_ad({});
    w.seconds(3);
    w.set_online(false);
    // Fill is switched back on so that being offline is the only thing left to make the second
    // load fail. The settings are changed after the ad was created, and the next load still has to
    // follow them.
    w.pelmar().settings().interstitial.fill = true;
    ad->load_ad({});
    w.seconds(3);
    EXPECT_EQ(failures, (std::vector<std::string>{"Nothing to show", "No network connection"}));
    EXPECT_FALSE(ad->is_loaded());

    // A separate world, offline from its construction, because the network in the first has
    // already started. Here initialize itself must throw, and must leave the network not started.
    AdsWorld offline(false);
    EXPECT_THROW(offline.pelmar().initialize("app"), std::runtime_error);
    EXPECT_THROW(offline.quorin().initialize("game", false), std::runtime_error);
    EXPECT_FALSE(offline.pelmar().started());
    EXPECT_FALSE(offline.quorin().is_ready("Interstitial_Android"));
}

TEST(PelmarNetwork, ADestroyedInterstitialStaysOnScreenButReportsNothing) {
    AdsWorld w;
    w.pelmar().initialize("app");
    auto ad = w.pelmar().create_interstitial("unit");
    int closed = 0;
    ad->on_closed.add([&](const PelmarAd&) { ++closed; });
    ad->load_ad({});
    w.seconds(3);
    ASSERT_TRUE(ad->is_loaded());
    // Opened straight on the screen to occupy it, so that the first show finds no room. That show
    // must not use up the loaded ad, which is shown after this one is closed.
    FullScreenAd other;
    ASSERT_TRUE(w.screen().open(other));
    ad->show();
    EXPECT_TRUE(ad->is_loaded()) << "another ad is up: this one waits, still loaded";
    w.screen().press_close();
    w.engine.run_frames(1);
    ad->show();
    EXPECT_FALSE(ad->is_loaded()) << "shown once";
    // Destroyed while it is on screen: the ad plays on to its end, but on_closed must no longer
    // reach the handler, so the count stays at 0.
    ad->destroy();
    ASSERT_TRUE(w.screen().fullscreen_up());
    w.seconds(6);  // headless, the viewer watches to the end
    EXPECT_FALSE(w.screen().fullscreen_up());
    EXPECT_EQ(closed, 0);
}

TEST(QuorinNetwork, AnyPlacementIsReadyAfterItsDelayAndReportsOnceInALaterFrame) {
    AdsWorld w;
    EXPECT_FALSE(w.quorin().is_ready("rewardedVideo")) << "nothing before initialize";
    w.quorin().initialize("game", true);
    EXPECT_FALSE(w.quorin().is_ready("rewardedVideo"));
    w.seconds(2.1);
    // None of these names was set up beforehand; a placement becomes ready simply by being asked
    // for once the delay has passed.
    for (const char* placement : {"rewardedVideo", "Rewarded_Android", "Interstitial_Android"}) {
        EXPECT_TRUE(w.quorin().is_ready(placement)) << placement;
    }

    struct Case {
        AdViewer viewer;
        QuorinShowResult expected;
    };
    for (const Case& c : {Case{AdViewer::Watch, QuorinShowResult::Finished},
                          Case{AdViewer::Skip, QuorinShowResult::Skipped},
                          Case{AdViewer::Fail, QuorinShowResult::Failed}}) {
        // A show uses up the placement, so later passes need time for it to load again. 2.1 s is
        // 126 frames, the same wait as after initialize.
        w.seconds(2.1);
        ASSERT_TRUE(w.quorin().is_ready("rewardedVideo"));
        w.screen().set_viewer(c.viewer);
        std::vector<QuorinShowResult> results;
        // Starts below any frame number, so the comparison with shown_in also fails if the
        // callback never ran.
        long called_in = -1;
        QuorinShowOptions options;
        // The callback refers to variables that last for one pass of the loop, so the wait after
        // the show has to outlast the ad.
        options.resultCallback = [&](QuorinShowResult r) {
            results.push_back(r);
            called_in = w.engine.time().frame_count();
        };
        const long shown_in = w.engine.time().frame_count();
        w.quorin().show("rewardedVideo", options);
        EXPECT_TRUE(results.empty()) << "never from inside the show";
        EXPECT_FALSE(w.quorin().is_ready("rewardedVideo"));
        w.seconds(17);
        ASSERT_EQ(results.size(), 1u) << ad_viewer_name(c.viewer);
        EXPECT_EQ(results[0], c.expected);
        EXPECT_GT(called_in, shown_in);
    }

    // A placement that is not ready fails, once, later.
    w.screen().set_viewer(AdViewer::Watch);
    w.quorin().settings().edit("rewardedVideo").fill = false;
    int failed = 0;
    QuorinShowOptions options;
    // Adds 1 for a Failed result and 0 for any other, so the final count of 1 means exactly one
    // failure was reported.
    options.resultCallback = [&](QuorinShowResult r) { failed += r == QuorinShowResult::Failed; };
    w.quorin().show("rewardedVideo", options);
    EXPECT_EQ(failed, 0);
    w.seconds(1);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(w.screen().fullscreen_up());
}

TEST(AdScreen, AFullScreenAdHoldsTheGamesInputAndSoundUntilTheFrameAfterItCloses) {
    AdsWorld w;
    Input& input = *w.engine.system<Input>();
    AudioSystem& audio = *w.engine.system<AudioSystem>();
    // A volume other than full or zero shows that muting is kept apart from it: while the ad is
    // up, muted() is true and the volume still reads 0.6.
    audio.set_master_volume(0.6f);
    input.push_key("w", true);
    // A key and a finger go down before the ad opens, to see what becomes of input already held.
    // Pushed input is looked at after a frame has run.
    input.push_touch_down(3, {100, 100});
    w.engine.run_frames(1);
    ASSERT_TRUE(input.key("w"));
    ASSERT_EQ(input.touch_count(), 1);

    w.screen().set_viewer(AdViewer::Wait);
    FullScreenAd ad;
    ad.seconds = 1.0f;
    bool completed_flag = false;
    std::vector<bool> closes;
    ad.on_completed = [&] { completed_flag = true; };
    ad.on_closed = [&](bool completed) { closes.push_back(completed); };
    ASSERT_TRUE(w.screen().open(ad));
    EXPECT_FALSE(w.screen().open(ad)) << "one full-screen ad at a time";
    EXPECT_TRUE(audio.muted());
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.6f);
    w.engine.run_frames(1);
    EXPECT_FALSE(input.key("w")) << "held keys are let go";
    EXPECT_TRUE(input.key_up("w"));
    ASSERT_EQ(input.touch_count(), 1);
    // The held touch is not dropped silently: it stays for one frame as Cancelled, so the game can
    // end its gesture, and is gone in the next.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Cancelled);
    input.push_key("space", true);
    input.push_touch_down(4, {200, 200});
    input.push_back();
    w.engine.run_frames(1);
    EXPECT_FALSE(input.key("space"));
    EXPECT_EQ(input.touch_count(), 0);
    EXPECT_FALSE(input.back_pressed());

    // Nobody closes it: it waits past its countdown; a click beside the button does nothing.
    w.seconds(3);
    // The countdown of 1 s ran out during the wait, so on_completed has fired although the ad is
    // still up. Completing and closing are separate events.
    EXPECT_TRUE(completed_flag);
    EXPECT_TRUE(w.screen().fullscreen_up());
    const Vec2 window(1920, 1080);  // pixels; the canvas is 1280 x 720 scaled by 1.5
    // The click returns true although it misses the button: the result tells that the ad took the
    // click, not that it closed.
    EXPECT_TRUE(w.screen().click({960, 540}, window));
    EXPECT_TRUE(w.screen().fullscreen_up());
    // Origin plus half the size is the button's middle in canvas units; 1920 / 1280 and 1080 / 720
    // both give the factor 1.5 to window pixels.
    const Vec2 button =
        (ad_layout::close_button_origin({1280, 720}) + 0.5f * ad_layout::kCloseButtonSize) * 1.5f;
    input.push_key("a", true);  // pressed with the closing click: the game never sees it
    EXPECT_TRUE(w.screen().click(button, window));
    EXPECT_FALSE(w.screen().fullscreen_up());
    EXPECT_EQ(closes, (std::vector<bool>{true}));
    // Input is still withheld in this first frame after closing, which discards the "a" pushed
    // before the click. The same key pushed again afterwards gets through.
    w.engine.run_frames(1);
    EXPECT_FALSE(input.key("a"));
    EXPECT_FALSE(audio.muted());
    input.push_key("a", true);
    w.engine.run_frames(1);
    EXPECT_TRUE(input.key("a")) << "the game has its input back";
}

// The close button holds the focus: its ring shows from the start, hides when the mouse
// moves (which lights the button when it is over it) and comes back with the next key.
TEST(AdScreen, TheCloseButtonShowsTheFocusRingAndTheMouseHover) {
    AdsWorld w;
    w.screen().set_viewer(AdViewer::Wait);
    Input& input = *w.engine.system<Input>();
    EXPECT_FALSE(w.screen().focus_ring_visible()) << "no ad, no ring";
    FullScreenAd ad;
    ad.seconds = 5.0f;
    ASSERT_TRUE(w.screen().open(ad));
    w.engine.run_frames(1);
    EXPECT_TRUE(w.screen().focus_ring_visible());
    EXPECT_FALSE(w.screen().close_hovered());
    // The same size as the canvas, so the scale is 1 and the button's middle needs no factor.
    const Vec2 window(1280, 720);
    const Vec2 button =
        ad_layout::close_button_origin({1280, 720}) + 0.5f * ad_layout::kCloseButtonSize;
    w.screen().pointer_moved({640, 360}, window);
    EXPECT_FALSE(w.screen().focus_ring_visible()) << "the mouse hides the ring";
    EXPECT_FALSE(w.screen().close_hovered()) << "the advert is not the button";
    w.screen().pointer_moved(button, window);
    EXPECT_TRUE(w.screen().close_hovered());
    input.push_key("left", true);  // a key the ad ignores still shows the ring
    w.engine.run_frames(1);
    EXPECT_TRUE(w.screen().focus_ring_visible());
    EXPECT_TRUE(w.screen().fullscreen_up());
    EXPECT_TRUE(w.screen().press_close());
    EXPECT_FALSE(w.screen().close_hovered()) << "gone with the ad";
}

TEST(AdScreen, TheViewerEndsAnAdAsTold) {
    struct Case {
        AdViewer viewer;
        double after;
        bool up;
        std::vector<bool> closes;
    };
    // With an ad of 1 s, Watch is still up after 30 frames and closed as completed after 120. Skip
    // is closed as not completed within 6 frames, and Wait stays up after 300 with no close
    // reported.
    for (const Case& c :
         {Case{AdViewer::Watch, 0.5, true, {}}, Case{AdViewer::Watch, 2.0, false, {true}},
          Case{AdViewer::Skip, 0.1, false, {false}}, Case{AdViewer::Wait, 5.0, true, {}}}) {
        // A fresh world for each case, so no ad or viewer setting carries over from the one
        // before.
        AdsWorld w;
        w.screen().set_viewer(c.viewer);
        FullScreenAd ad;
        ad.seconds = 1.0f;
        std::vector<bool> closes;
        ad.on_closed = [&](bool completed) { closes.push_back(completed); };
        w.screen().open(ad);
        w.seconds(c.after);
        EXPECT_EQ(w.screen().fullscreen_up(), c.up) << ad_viewer_name(c.viewer) << " " << c.after;
        EXPECT_EQ(closes, c.closes) << ad_viewer_name(c.viewer) << " " << c.after;
    }
    AdsWorld w;
    w.screen().set_viewer(AdViewer::Wait);
    FullScreenAd ad;
    std::vector<bool> closes;
    ad.on_closed = [&](bool completed) { closes.push_back(completed); };
    w.screen().open(ad);
    w.seconds(0.5);
    EXPECT_TRUE(w.screen().press_close());
    EXPECT_EQ(closes, (std::vector<bool>{false})) << "closed before the end is a skip";
    // With no ad up there is nothing to close, and press_close says so by returning false.
    EXPECT_FALSE(w.screen().press_close());
}

TEST(AdSettings, AFileSetsWhatItNamesAndRefusesWhatIsWrong) {
    const AdSettings s = parse_ad_settings(R"({
        "viewer": "skip",
        "pelmar": {"interstitial": {"fill": false, "load_seconds": 0.5,
                                    "failure_message": "empty", "show_seconds": 3},
                   "reward": {"type": "gems", "amount": 2.5},
                   "test_units": {"banner": "t-banner"}},
        "quorin": {"refuse_start": true, "placements": {"rewardedVideo": {"fill": false}}}
    })",
                                           "inline");
    EXPECT_EQ(s.viewer, AdViewer::Skip);
    EXPECT_FALSE(s.pelmar.interstitial.fill);
    EXPECT_FLOAT_EQ(s.pelmar.interstitial.load_seconds, 0.5f);
    EXPECT_EQ(s.pelmar.interstitial.failure_message, "empty");
    EXPECT_TRUE(s.pelmar.banner.fill) << "what is not named keeps its default";
    EXPECT_EQ(s.pelmar.reward_type, "gems");
    EXPECT_EQ(s.pelmar.test_units.banner, "t-banner");
    // Only the banner unit is named in the file, so its neighbour in the same object must equal
    // that of a default-constructed PelmarTestUnits.
    EXPECT_EQ(s.pelmar.test_units.app, PelmarTestUnits{}.app);
    EXPECT_TRUE(s.quorin.refuse_start);
    EXPECT_FALSE(s.quorin.of("rewardedVideo").fill);
    EXPECT_TRUE(s.quorin.of("Rewarded_Android").fill);

    struct Bad {
        const char* json;
        const char* names;
    };
    // In order: an unknown key, an unknown viewer, a number where a bool belongs, a key that
    // banners do not have, a load time below the range, one above it, and text that is not JSON.
    // The message must name both the fault and the file.
    for (const Bad& b :
         {Bad{R"({"viewr": "skip"})", "viewr"}, Bad{R"({"viewer": "blink"})", "viewer"},
          Bad{R"({"pelmar": {"banner": {"fill": 1}}})", "pelmar.banner.fill"},
          Bad{R"({"pelmar": {"banner": {"show_seconds": 1}}})", "show_seconds"},
          Bad{R"({"quorin": {"placement": {"load_seconds": -1}}})", "load_seconds"},
          Bad{R"({"pelmar": {"rewarded": {"load_seconds": 1e9}}})", "load_seconds"},
          Bad{"{not json", "not JSON"}}) {
        try {
            parse_ad_settings(b.json, "bad.json");
            ADD_FAILURE() << b.json << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.names), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

TEST(AdEventQueue, RunsDueDeliveriesInOrderAndAFailingOneStopsNothing) {
    // The log is shared by the whole process, and no AdsWorld is built here to clear it.
    Log::get().clear();
    AdEventQueue queue;
    std::vector<int> order;
    auto owner = std::make_shared<int>(0);
    queue.post(2.0, [&] { order.push_back(3); });
    queue.post(1.0, [&] { order.push_back(1); });
    queue.post(1.0, [&]() -> void { throw std::runtime_error("store refused"); });
    queue.post(1.0, std::weak_ptr<const void>(owner), [&] { order.push_back(2); });
    queue.post(1.0, [&] { queue.post(1.0, [&] { order.push_back(4); }); });
    // Times are absolute. At 1.5 the four deliveries due at 1.0 run in posting order: 1, the one
    // that throws, 2, and the one that posts 4. That new one is already due, yet it waits for the
    // next run.
    queue.run_due(1.5);
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "one posted while running waits";
    EXPECT_TRUE(Log::get().contains("ERROR An ad event handler failed: store refused"));
    owner.reset();
    // The only owner is a temporary that dies at the end of this statement, so the weak pointer
    // has expired before the delivery falls due.
    queue.post(2.0, std::weak_ptr<const void>(std::make_shared<int>(1)),
               [&] { order.push_back(9); });
    // 4 is due at 1.0 and so comes before 3, due at 2.0, although 3 was posted first. 9 is dropped
    // and also leaves the queue, hence the size of 0.
    queue.run_due(2.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}))
        << "in due order; a delivery whose owner has gone is dropped";
    EXPECT_EQ(queue.size(), 0u);
}

TEST(QuorinNetwork, TheGameFindsItAsAnEngineSystemAndNothingIsReadyBeforeItStarts) {
    AdsWorld w;
    // Looked up as QuorinNetwork and PelmarNetwork, whereas AdsWorld asks for the simulated types;
    // the engine has to answer to both.
    QuorinNetwork* quorin = w.engine.system<QuorinNetwork>();
    PelmarNetwork* pelmar = w.engine.system<PelmarNetwork>();
    ASSERT_NE(quorin, nullptr);
    ASSERT_NE(pelmar, nullptr);
    w.seconds(5);
    EXPECT_FALSE(quorin->is_ready("rewardedVideo"));
    int results = 0;
    QuorinShowOptions options;
    options.resultCallback = [&](QuorinShowResult r) { results += r == QuorinShowResult::Failed; };
    quorin->show("rewardedVideo", options);
    // A show without placement or options must do no harm before the start either, and adds
    // nothing to the count.
    quorin->show();
    w.seconds(1);
    EXPECT_EQ(results, 1);
    EXPECT_FALSE(w.screen().fullscreen_up());
}

}  // namespace
}  // namespace kb
