#include "engine/services.h"

#include "engine/analytics/analytics.h"
#include "engine/android/android_bridge.h"
#include "engine/app_services/app_services.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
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
}

}  // namespace kb
