/*
 * Passes the game's requests on to hooks that a backend may have installed, logging instead when
 * the opener or screenshot hook is absent, and brings display settings into range before storing
 * them.
 */
#include "engine/app_services/app_services.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

void AppServices::open_url(const std::string& url) {
    // Recorded before anything can fail, so `was_opened` means requested, not shown.
    opened_.push_back(url);
    if (!opener_) {
        log_info("Open URL: " + url + " (not opened: no browser in this run)");
        return;
    }
    log_info("Open URL: " + url);
    // An opener that throws a standard exception is logged like one that returns false, and the
    // game carries on.
    try {
        if (!opener_(url)) {
            log_error("Could not open URL: " + url);
        }
    } catch (const std::exception& e) {
        log_error("Could not open URL " + url + ": " + e.what());
    }
}

bool AppServices::was_opened(const std::string& url) const {
    return std::find(opened_.begin(), opened_.end(), url) != opened_.end();
}

void AppServices::quit() {
    log_info("Quit requested");
    engine_.request_quit();
}

void AppServices::set_vsync_count(int count) {
    // Values outside the range move to its nearest end: -1 becomes 0 and 9 becomes 4.
    vsync_count_ = std::clamp(count, 0, 4);
}

void AppServices::set_target_frame_rate(int fps) {
    target_frame_rate_ = fps <= 0 ? -1 : fps;
}

Reachability AppServices::reachability() const {
    // The offline switch wins even over an installed probe.
    if (offline_) {
        return Reachability::NotReachable;
    }
    return classify_interfaces(probe_ ? probe_() : read_network_interfaces());
}

bool AppServices::take_screenshot(const std::filesystem::path& file) {
    if (!screenshot_) {
        log_info("Screenshot " + file.string() + " not taken: nothing is drawn in this run");
        return false;
    }
    return screenshot_(file);
}

}  // namespace kb
