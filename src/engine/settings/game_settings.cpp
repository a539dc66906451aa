/*
 * Writes the run's settings to their file, reporting failure as text, and looks up the bindings in
 * force.
 */
#include "engine/settings/game_settings.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/settings/settings_file.h"

namespace kb {

std::string GameSettings::save() {
    // Success here means there was nothing to write, so on_saved_ is not called.
    if (file_.empty()) {
        return {};
    }
    std::string why = save_settings_file(file_, settings_);
    if (why.empty()) {
        log_info("Saved the settings in " + file_.string());
        if (on_saved_) {
            on_saved_();
        }
    } else {
        log_error("The settings were not saved: " + why);
    }
    return why;
}

const ControlBindings& control_bindings(const Engine& engine) {
    // Static because a reference to it is returned and must stay valid after the call.
    static const ControlBindings defaults = ControlBindings::defaults();
    const GameSettings* settings = engine.system<GameSettings>();
    return settings != nullptr ? settings->settings().bindings : defaults;
}

}  // namespace kb
