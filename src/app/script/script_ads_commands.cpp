// Script commands for the ad networks: what they do next (fill, delays, failure messages,
// refusing to start), what the viewer of a full-screen ad does, closing it as a click on its
// button would, the network's reachability, and checks of what is on the screen.
#include <algorithm>

#include "advertising/ads_pelmar_quorin.h"
#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/ads/ad_presenter.h"
#include "engine/ads/simulated_pelmar.h"
#include "engine/ads/simulated_quorin.h"
#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"

namespace kb {

namespace {

using Args = std::vector<std::string>;

// Fetches an engine system by type and turns a missing one into a ScriptFailure, so the steps can
// use the reference without a null test. `what` only fills in the message: "ad screen" gives "no
// ad screen in this run".
template <class T>
T& system_of(ScriptRunner& r, const char* what) {
    T* system = r.engine().system<T>();
    if (system == nullptr) {
        throw ScriptFailure(std::string("no ") + what + " in this run");
    }
    return *system;
}

AdPresenter& presenter_of(ScriptRunner& r) {
    return system_of<AdPresenter>(r, "ad screen");
}

// "fill", "nofill", "delay S", "length S", "message TEXT" after the ad kind.
std::string check_kind_setting(const Args& a, std::size_t at) {
    // `at` is the index of the setting word. It is 1 in the calls here, because a[0] names the ad
    // kind or placement. The size is tested before a[at] is read.
    if (a.size() <= at) {
        return "expected fill, nofill, delay SECONDS, length SECONDS or message TEXT";
    }
    const std::string& what = a[at];
    if (what == "fill" || what == "nofill") {
        return a.size() == at + 1 ? std::string() : what + " takes nothing more";
    }
    if (what == "delay" || what == "length") {
        if (a.size() != at + 2) {
            return what + " takes a number of seconds";
        }
        // The parse may give no value, so that is tested before the range. Both ends are allowed:
        // 0 and 3600 pass, 3601 does not.
        const auto s = parse_number(a[at + 1]);
        return s && *s >= 0.0 && *s <= 3600.0 ? std::string()
                                              : "seconds from 0 to 3600, not \"" + a[at + 1] + "\"";
    }
    if (what == "message") {
        return a.size() == at + 2 ? std::string() : "message takes one text (quote it)";
    }
    return "expected fill, nofill, delay, length or message, not \"" + what + "\"";
}

// Writes one setting that check_kind_setting has already accepted. That is why the parsed number
// is dereferenced untested and the last branch can take whatever is left as a message. Only the
// named field changes: "delay 2.5" sets load_seconds to 2.5 and leaves fill and the failure text
// as they were.
void apply_kind_setting(AdKindSettings& kind, const Args& a, std::size_t at) {
    const std::string& what = a[at];
    if (what == "fill" || what == "nofill") {
        kind.fill = what == "fill";
    } else if (what == "delay") {
        kind.load_seconds = static_cast<float>(*parse_number(a[at + 1]));
    } else if (what == "length") {
        kind.show_seconds = static_cast<float>(*parse_number(a[at + 1]));
    } else {
        kind.failure_message = a[at + 1];
    }
}

// The size is tested here as well as in the table, because the ads commands allow up to three
// arguments and "start ok more" would otherwise get through.
std::string check_start(const Args& a) {
    if (a.size() != 2 || (a[1] != "ok" && a[1] != "refuse")) {
        return "expected start ok|refuse";
    }
    return {};
}

// "start" is taken out first because it has its own grammar and is not an ad kind. Reading a[0]
// relies on the table's minimum of two arguments.
std::string check_pelmar(const Args& a) {
    if (a[0] == "start") {
        return check_start(a);
    }
    static const std::vector<std::string> kinds{"banner", "interstitial", "rewarded", "all"};
    if (std::find(kinds.begin(), kinds.end(), a[0]) == kinds.end()) {
        return "expected banner, interstitial, rewarded, all or start, not \"" + a[0] + "\"";
    }
    // Refuses only the form that names the banner. "all length 5" goes on to the common check, and
    // its step writes show_seconds for all three kinds.
    if (a[0] == "banner" && a.size() > 1 && a[1] == "length") {
        return "a banner has no length";
    }
    return check_kind_setting(a, 1);
}

// A first word other than "start" is taken as a placement name without looking it up, so a
// misspelt placement passes parsing.
std::string check_quorin(const Args& a) {
    if (a[0] == "start") {
        return check_start(a);
    }
    return check_kind_setting(a, 1);
}

// Two sizes are told apart: a medium rectangle is large, and whatever else a slot holds counts as
// small.
bool banner_is_large(const BannerSlot& b) {
    return b.size == PelmarAdSize::MediumRectangle;
}

// The table allows two to four arguments for all forms together, so each branch here counts its
// own. Two are certain to exist on entry; later ones are read only after the size test of their
// branch.
std::string check_expect_ad(const Args& a) {
    const std::string& what = a[0];
    if (what == "banner") {
        // The optional position is not checked here. A wrong name matches no banner in
        // expect_banner and so fails when the line runs.
        if (a.size() < 3 || a.size() > 4 || (a[1] != "small" && a[1] != "large")) {
            return "expected expect ad banner small|large shown|hidden|none [POSITION]";
        }
        if (a[2] != "shown" && a[2] != "hidden" && a[2] != "none") {
            return "expected shown, hidden or none, not \"" + a[2] + "\"";
        }
        return {};
    }
    if (what == "fullscreen") {
        if (a.size() < 2 || a.size() > 3 ||
            (a[1] != "none" && a[1] != "pelmar" && a[1] != "quorin")) {
            return "expected expect ad fullscreen none | pelmar [TITLE] | quorin [PLACEMENT]";
        }
        return a[1] == "none" && a.size() == 3 ? "none takes nothing more" : std::string();
    }
    if (what == "ready") {
        return a.size() == 3 ? check_bool(a[2]) : "expected expect ad ready PLACEMENT true|false";
    }
    if (what == "loaded") {
        if (a.size() != 3 || (a[1] != "interstitial" && a[1] != "rewarded")) {
            return "expected expect ad loaded interstitial|rewarded true|false";
        }
        return check_bool(a[2]);
    }
    if (what == "blocking") {
        return a.size() == 2 ? check_bool(a[1]) : "expected expect ad blocking true|false";
    }
    return "expected banner, fullscreen, ready, loaded or blocking, not \"" + what + "\"";
}

// Passes at the first banner of the wanted size whose state, and position if given, match.
// Otherwise `found` describes the last banner of that size, for the message. With one hidden and
// one shown small banner, both "small shown" and "small hidden" pass.
void expect_banner(ScriptRunner& r, const Args& a) {
    const bool large = a[1] == "large";
    std::string found = "none";
    for (const auto& b : presenter_of(r).banners()) {
        if (banner_is_large(*b) != large) {
            continue;
        }
        const std::string state = b->on_screen() ? "shown" : "hidden";
        found = state + " at the " + pelmar_position_name(b->position);
        if (state == a[2] && (a.size() < 4 || a[3] == pelmar_position_name(b->position))) {
            return;
        }
    }
    // `found` is still "none" only if the loop met no banner of this size. A hidden banner is
    // therefore not "none": it leaves "hidden at the ..." and the line fails.
    if (a[2] == "none" && found == "none") {
        return;
    }
    throw ScriptFailure("the " + a[1] + " banner is " + found);
}

void expect_fullscreen(ScriptRunner& r, const Args& a) {
    const FullScreenAd* ad = presenter_of(r).fullscreen();
    const std::string found = ad == nullptr ? "none" : ad->network + " " + ad->title;
    if (a[1] == "none") {
        if (ad != nullptr) {
            throw ScriptFailure("a full-screen ad is up: " + found);
        }
        return;
    }
    std::string network = a[1];
    // The script writes the network in lower case, while the presenter's name is compared with a
    // capital first letter: "pelmar" becomes "Pelmar". The arithmetic holds because the check lets
    // only "pelmar" and "quorin" come this far.
    network[0] = static_cast<char>(network[0] - 'a' + 'A');
    // The null test has to stay first, since the other two read through ad. The title is compared
    // only when a third argument was given, and for either network it is ad->title that is
    // compared.
    if (ad == nullptr || ad->network != network || (a.size() == 3 && ad->title != a[2])) {
        throw ScriptFailure("the full-screen ad is " + found);
    }
}

// The two kinds are read from different places: the interstitial from the one the game's ad object
// holds, the rewarded video from the simulated network itself. With no ad object or no held
// interstitial the answer is "not loaded", so expecting false passes, whereas a missing network
// fails the line.
void expect_loaded(ScriptRunner& r, const Args& a) {
    bool loaded = false;
    if (a[1] == "interstitial") {
        const AdsPelmarQuorin* ads = AdsPelmarQuorin::instance.get();
        loaded = ads != nullptr && ads->held_interstitial() != nullptr &&
                 ads->held_interstitial()->is_loaded();
    } else {
        loaded = system_of<SimulatedPelmar>(r, "Pelmar network").rewarded_video().is_loaded();
    }
    if (loaded != (a[2] == "true")) {
        throw ScriptFailure(std::string("the Pelmar ") + a[1] + (loaded ? " is" : " is not") +
                            " loaded");
    }
}

}  // namespace

// Registers each command with its argument limits, usage, check and step. The steps index
// arguments and dereference parsed values without testing them, because parse_script refuses a
// line whose count or check fails. A looser check therefore needs a more careful step.
void add_ads_commands(ScriptCommandTable& table) {
    table.add({"ads pelmar", 2, 3,
               "ads pelmar banner|interstitial|rewarded|all fill|nofill|delay S|length S|message "
               "TEXT | ads pelmar start ok|refuse",
               check_pelmar, [](ScriptRunner& r, const Args& a) {
                   PelmarSettings& s = system_of<SimulatedPelmar>(r, "Pelmar network").settings();
                   if (a[0] == "start") {
                       s.refuse_start = a[1] == "refuse";
                       return;
                   }
                   // "all" matches on each pass and so changes the three kinds in turn; a named
                   // kind matches once.
                   for (const char* kind : {"banner", "interstitial", "rewarded"}) {
                       if (a[0] == kind || a[0] == "all") {
                           apply_kind_setting(*pelmar_kind(s, kind), a, 1);
                       }
                   }
               }});
    table.add({"ads quorin", 2, 3,
               "ads quorin PLACEMENT|all fill|nofill|delay S|length S|message TEXT | ads quorin "
               "start ok|refuse",
               check_quorin, [](ScriptRunner& r, const Args& a) {
                   QuorinSettings& s = system_of<SimulatedQuorin>(r, "Quorin network").settings();
                   if (a[0] == "start") {
                       s.refuse_start = a[1] == "refuse";
                   } else if (a[0] == "all") {
                       // Writes the common `placement` and also each entry already in the map, so
                       // that entries edited earlier by name take the new value too.
                       apply_kind_setting(s.placement, a, 1);
                       for (auto& [name, placement] : s.placements) {
                           apply_kind_setting(placement, a, 1);
                       }
                   } else {
                       // Reached only after "start" and "all" are ruled out, so placements with
                       // those names cannot be addressed by this command.
                       apply_kind_setting(s.edit(a[0]), a, 1);
                   }
               }});
    table.add({"ads viewer", 1, 1, "ads viewer watch|skip|fail|wait",
               [](const Args& a) {
                   return parse_ad_viewer(a[0])
                              ? std::string()
                              : "expected watch, skip, fail or wait, not \"" + a[0] + "\"";
               },
               [](ScriptRunner& r, const Args& a) {
                   presenter_of(r).set_viewer(*parse_ad_viewer(a[0]));
               }});
    table.add({"ads close", 0, 0, "ads close", nullptr, [](ScriptRunner& r, const Args&) {
                   // A false result means there was nothing to close, and the line fails instead
                   // of passing without effect.
                   if (!presenter_of(r).press_close()) {
                       throw ScriptFailure("no full-screen ad is up");
                   }
               }});
    table.add({"network", 1, 1, "network online|offline|machine",
               [](const Args& a) {
                   return a[0] == "online" || a[0] == "offline" || a[0] == "machine"
                              ? std::string()
                              : "expected online, offline or machine, not \"" + a[0] + "\"";
               },
               [](ScriptRunner& r, const Args& a) {
                   AppServices& app = system_of<AppServices>(r, "application services");
                   // Runs for all three words, so "online" and "machine" also undo an earlier
                   // "offline". "offline" itself leaves the interface probe as it was.
                   app.set_offline(a[0] == "offline");
                   if (a[0] == "online") {
                       // Supplies one made-up interface, so the outcome does not depend on the
                       // machine running the script.
                       app.set_interface_probe([] {
                           return std::vector<NetworkInterface>{{"sim0", true, false, true}};
                       });
                   } else if (a[0] == "machine") {
                       // An empty probe replaces the made-up one that an earlier "network online"
                       // may have set.
                       app.set_interface_probe({});
                   }
               }});
    table.add({"expect ad", 2, 4,
               "expect ad banner small|large shown|hidden|none [POSITION] | expect ad fullscreen "
               "none|pelmar [TITLE]|quorin [PLACEMENT] | expect ad ready PLACEMENT true|false | "
               "expect ad loaded interstitial|rewarded true|false | expect ad blocking true|false",
               check_expect_ad, [](ScriptRunner& r, const Args& a) {
                   if (a[0] == "banner") {
                       expect_banner(r, a);
                   } else if (a[0] == "fullscreen") {
                       expect_fullscreen(r, a);
                   } else if (a[0] == "ready") {
                       const bool ready =
                           system_of<SimulatedQuorin>(r, "Quorin network").is_ready(a[1]);
                       if (ready != (a[2] == "true")) {
                           throw ScriptFailure("the Quorin placement " + a[1] +
                                               (ready ? " is ready" : " is not ready"));
                       }
                   } else if (a[0] == "loaded") {
                       expect_loaded(r, a);
                   } else {
                       // Only "blocking" is left for this branch, as check_expect_ad refuses other
                       // words. It needs just a[1], which is why the command's minimum is two.
                       const bool blocking = presenter_of(r).blocking();
                       if (blocking != (a[1] == "true")) {
                           throw ScriptFailure(blocking ? "the game's input and sound are blocked"
                                                        : "the game's input and sound are free");
                       }
                   }
               }});
}

}  // namespace kb
