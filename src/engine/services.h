#pragma once
// Installs the platform services every run has, in frame order: input, physics, user
// interface, audio, application services, analytics, the Android bridge stand-in, and the
// two simulated ad networks with what they put on the screen. Backends
// (window, sound device) attach to them afterwards: they push input, set the screen size, replace
// the audio output and fill the URL, clipboard and screenshot hooks.
#include <filesystem>

#include "engine/ads/ad_settings.h"

namespace kb {

class Engine;

struct ServiceOptions {
    bool headless = false;
    bool offline = false;            // network reachability is forced to not reachable
    std::filesystem::path data_dir;  // analytics.jsonl goes here; empty: memory only
    bool mobile = false;             // the platform counts as mobile
};

void install_services(Engine& engine, const ServiceOptions& options);

// Gives the installed ad networks what they do in this run (the defaults until then).
void configure_ads(Engine& engine, const AdSettings& settings);

}  // namespace kb
