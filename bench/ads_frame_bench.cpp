// The cost of what the ad networks draw, at 1280 x 720 offscreen on this machine's renderer:
// a frame of the gameplay scene (level 1) with its interface and no ad, the same with both banners
// on the screen (the small one at the top and the large one at the bottom-left), and with a
// full-screen ad up. After the three benchmarks, an interleaved run (the cases taking turns,
// so that a change in the machine's load hits all three alike) prints the medians and each
// case against the frame with no ad (goal: within 5 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_drawer.h"
#include "engine/ads/ad_presenter.h"
#include "engine/ads/simulated_pelmar.h"
#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_drawer.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window.h"
#include "front_end/main_menu.h"
#include "scenes/gameplay_scene.h"

namespace {

enum Case { kNoAd = 0, kBanners = 1, kFullScreen = 2 };
const char* const kCaseNames[] = {"no ad", "banners", "full-screen ad"};

// One engine with every service, drawing offscreen, with an ad case set up.
struct AdFrame {
    kb::Engine engine;
    std::unique_ptr<kb::Window> window;
    kb::RenderSystem* render = nullptr;
    std::shared_ptr<kb::PelmarBannerView> small;
    std::shared_ptr<kb::PelmarBannerView> large;

    explicit AdFrame(Case c) {
        engine.set_store(kb::Store::open_in_memory());
        // Offline while the scene opens, so that its own ad manager shows nothing.
        kb::install_services(engine, kb::ServiceOptions{true, true, {}, false});
        kb::MainMenu::CurrentLevel = 1;
        kb::register_gameplay_scene(engine);
        engine.scenes().load_now(2);
        kb::WindowSettings settings;
        settings.offscreen = true;
        std::string error;
        window = kb::Window::open(settings, &error);
        if (!window) {
            std::fprintf(stderr, "ads_frame_bench: %s\n", error.c_str());
            return;
        }
        render = &engine.add_system<kb::RenderSystem>(engine);
        if (!render->init(&error)) {
            std::fprintf(stderr, "ads_frame_bench: %s\n", error.c_str());
            render->shutdown();
            render = nullptr;
            return;
        }
        const kb::PixelSize size = window->drawable_size();
        render->set_viewport_size(size.width, size.height);
        kb::attach_ui_drawing(*render, *engine.system<kb::UiSystem>());
        kb::AdPresenter& ads = *engine.system<kb::AdPresenter>();
        kb::attach_ad_drawing(*render, ads);
        set_up(c, ads);
    }
    ~AdFrame() {
        if (render != nullptr) {
            render->shutdown();
        }
    }
    void set_up(Case c, kb::AdPresenter& ads) {
        auto& app = *engine.system<kb::AppServices>();
        app.set_offline(false);
        app.set_interface_probe([] {
            return std::vector<kb::NetworkInterface>{{"bench0", true, false, true}};
        });
        auto& pelmar = *engine.system<kb::SimulatedPelmar>();
        pelmar.settings().banner.load_seconds = 0.0f;
        pelmar.initialize("bench-app");
        if (c == kBanners) {
            small = pelmar.create_banner_view("bench/banner", kb::PelmarAdSize::Banner,
                                              kb::PelmarAdPosition::Top);
            large = pelmar.create_banner_view("bench/large", kb::PelmarAdSize::MediumRectangle,
                                              kb::PelmarAdPosition::BottomLeft);
            small->load_ad({});
            large->load_ad({});
        } else if (c == kFullScreen) {
            ads.set_viewer(kb::AdViewer::Wait);  // it stays up for the whole run
            kb::FullScreenAd ad;
            ad.network = "Pelmar";
            ad.title = "Interstitial";
            ad.ad_unit_id = "bench/interstitial";
            ad.seconds = 1e6f;
            ads.open(ad);
        }
        for (int i = 0; i < 3; ++i) {
            frame();
        }
    }
    void frame() {
        engine.step(1.0f / 60.0f);
        render->finish();
        window->swap();
    }
};

void BM_AdFrame(benchmark::State& state) {
    AdFrame f(static_cast<Case>(state.range(0)));
    if (f.render == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) {
        f.frame();
    }
    state.SetLabel(kCaseNames[state.range(0)]);
    state.counters["canvas_quads"] = f.render->stats().canvas_quads;
}
BENCHMARK(BM_AdFrame)
    ->ArgName("case")
    ->Arg(kNoAd)
    ->Arg(kBanners)
    ->Arg(kFullScreen)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void interleaved() {
    std::vector<std::unique_ptr<AdFrame>> frames;
    for (Case c : {kNoAd, kBanners, kFullScreen}) {
        frames.push_back(std::make_unique<AdFrame>(c));
        if (frames.back()->render == nullptr) {
            return;
        }
    }
    constexpr int kRounds = 60;
    constexpr int kFramesPerTurn = 5;
    std::vector<double> ms[3];
    for (int round = 0; round < kRounds; ++round) {
        for (int c = 0; c < 3; ++c) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFramesPerTurn; ++i) {
                frames[static_cast<std::size_t>(c)]->frame();
            }
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            ms[c].push_back(took.count() / kFramesPerTurn);
        }
    }
    double median[3];
    for (int c = 0; c < 3; ++c) {
        std::sort(ms[c].begin(), ms[c].end());
        median[c] = ms[c][ms[c].size() / 2];
    }
    std::printf("interleaved, median ms per frame over %d turns of %d frames:\n", kRounds,
                kFramesPerTurn);
    for (int c = 0; c < 3; ++c) {
        std::printf("  %-15s %7.3f ms  (%+.1f %% against no ad)\n", kCaseNames[c], median[c],
                    100.0 * (median[c] / median[kNoAd] - 1.0));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    interleaved();
    return 0;
}
