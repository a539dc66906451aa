#pragma once
// An engine with every service, the two simulated ad networks among them, an in-memory store
// and a network that is online or offline as a test says.
#include <cmath>
#include <vector>

#include "engine/ads/ad_presenter.h"
#include "engine/ads/simulated_pelmar.h"
#include "engine/ads/simulated_quorin.h"
#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services.h"
#include "engine/store/store.h"

namespace kb::testing {

struct AdsWorld {
    explicit AdsWorld(bool online = true) {
        Log::get().clear();
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, false, {}, false});
        set_online(online);
    }
    void set_online(bool online) {
        app().set_offline(!online);
        app().set_interface_probe([] {
            return std::vector<NetworkInterface>{{"sim0", true, false, true}};
        });
    }
    AppServices& app() { return *engine.system<AppServices>(); }
    AdPresenter& screen() { return *engine.system<AdPresenter>(); }
    SimulatedPelmar& pelmar() { return *engine.system<SimulatedPelmar>(); }
    SimulatedQuorin& quorin() { return *engine.system<SimulatedQuorin>(); }
    // Runs frames of the fixed 60 Hz clock for this long.
    void seconds(double s) { engine.run_frames(static_cast<int>(std::lround(s * 60.0))); }
    // Banners of one kind (the medium rectangle is the large one) that exist / are on screen.
    int banners(bool large, bool on_screen_only = false) {
        int n = 0;
        for (const auto& b : screen().banners()) {
            if ((b->size == PelmarAdSize::MediumRectangle) == large &&
                (!on_screen_only || b->on_screen())) {
                ++n;
            }
        }
        return n;
    }
    int log_count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : Log::get().lines()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    Engine engine;
};

}  // namespace kb::testing
