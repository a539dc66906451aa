#pragma once
// What the simulated ad networks do in a run: for each kind of ad whether it fills, how long
// it takes to load, the message of a failed load and how long a full-screen one runs; whether
// a network refuses to start; and what the viewer of a full-screen ad does. The defaults are
// those of a good connection: everything loads after a short delay and fills.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/ads/pelmar_network.h"

namespace kb {

// What the viewer of a full-screen ad does: watches it to the end and closes it, skips it
// at once, the ad fails to show, or waits for a click or tap on its close button (a player
// in a window).
enum class AdViewer { Watch, Skip, Fail, Wait };

const char* ad_viewer_name(AdViewer viewer);
std::optional<AdViewer> parse_ad_viewer(const std::string& name);

struct AdKindSettings {
    bool fill = true;
    float load_seconds = 1.0f;
    std::string failure_message = "No fill";
    float show_seconds = 5.0f;  // full-screen ads: the countdown
};

struct PelmarSettings {
    bool refuse_start = false;
    std::string start_failure_message = "Pelmar refused to start";
    AdKindSettings banner{true, 1.0f, "No fill", 0.0f};
    AdKindSettings interstitial{true, 2.0f, "No fill", 5.0f};
    AdKindSettings rewarded{true, 3.0f, "No fill", 15.0f};
    std::string reward_type = "coins";
    double reward_amount = 10.0;
    PelmarTestUnits test_units;
};

struct QuorinSettings {
    bool refuse_start = false;
    std::string start_failure_message = "Quorin refused to start";
    // The placement that a show naming none plays.
    std::string default_placement = "Interstitial_Android";
    // Every placement not listed below.
    AdKindSettings placement{true, 2.0f, "No fill", 15.0f};
    std::map<std::string, AdKindSettings> placements{
        {"Interstitial_Android", {true, 2.0f, "No fill", 5.0f}}};

    const AdKindSettings& of(const std::string& name) const;
    // The settings of one placement, made from the default ones on first use.
    AdKindSettings& edit(const std::string& name);
};

struct AdSettings {
    PelmarSettings pelmar;
    QuorinSettings quorin;
    // Unset: watch headless, wait for the player in a window.
    std::optional<AdViewer> viewer;
};

// Reads a settings file (JSON, every entry optional; README "Ads"). Throws
// std::runtime_error naming the file and the entry that is wrong.
AdSettings load_ad_settings(const std::filesystem::path& file);
// The same from text; `origin` names it in errors.
AdSettings parse_ad_settings(const std::string& json_text, const std::string& origin);

// Pelmar's ad kinds by name ("banner", "interstitial", "rewarded"); null for another name.
AdKindSettings* pelmar_kind(PelmarSettings& settings, const std::string& name);

}  // namespace kb
