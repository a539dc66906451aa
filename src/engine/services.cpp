/*
 * Builds up an engine by adding its services one after another, so the order of the calls matters.
 * The ad presenter is created ahead of the two simulated networks because both take a reference to
 * it. The ad settings are handed over separately, through lookups by type, so they reach only
 * systems already added: applied to an engine without them, they are dropped without a message.
 */
#include "engine/services.h"

#include "engine/ads/ad_presenter.h"
#include "engine/ads/simulated_pelmar.h"
#include "engine/ads/simulated_quorin.h"
#include "engine/analytics/analytics.h"
#include "engine/android/android_bridge.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/save_notice.h"
#include "engine/ui/ui_system.h"

namespace kb {

void install_services(Engine& engine, const ServiceOptions& options) {
    Input& input = engine.add_system<Input>();
    input.set_mobile(options.mobile);
    engine.add_system<PhysicsWorld>(engine);
    engine.add_system<UiSystem>(engine);
    engine.add_system<AudioSystem>(engine);
    AppServices& app = engine.add_system<AppServices>(engine);
    app.set_offline(options.offline);
    engine.add_system<Analytics>(options.data_dir.empty() ? std::filesystem::path()
                                                          : options.data_dir / "analytics.jsonl");
    engine.add_system<AndroidBridge>();
    // The presenter first: it ends the full-screen ads whose events the networks then deliver.
    AdPresenter& ads = engine.add_system<AdPresenter>(engine, options.headless);
    engine.add_system<SimulatedPelmar>(engine, ads);
    engine.add_system<SimulatedQuorin>(engine, ads);
    // Retries progress the disk refused and tells the player while it waits.
    engine.add_system<SaveNotice>(engine);
}

}  // namespace kb

namespace kb {

void configure_ads(Engine& engine, const AdSettings& settings) {
    // An unset viewer leaves the presenter as it is, whereas the settings of each network found
    // below are overwritten as a whole.
    if (settings.viewer) {
        if (AdPresenter* ads = engine.system<AdPresenter>()) {
            ads->set_viewer(*settings.viewer);
        }
    }
    if (auto* pelmar = engine.system<SimulatedPelmar>()) {
        pelmar->settings() = settings.pelmar;
    }
    if (auto* quorin = engine.system<SimulatedQuorin>()) {
        quorin->settings() = settings.quorin;
    }
}

}  // namespace kb
