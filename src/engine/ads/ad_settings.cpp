/*
 * Turns JSON text into an AdSettings, starting from the defaults and overwriting the entries that
 * the text gives. A strict reader walks down the document: an object with a fixed set of keys is
 * checked for unknown ones before its values are copied out, so a misspelt entry stops the parse
 * with its path instead of being ignored. The first error throws, so a caller does not receive
 * half-read settings. The small lookups translate viewer and ad-kind names and find a placement's
 * values, with a fallback for names that have none of their own.
 */
#include "engine/ads/ad_settings.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace kb {

namespace {

using Json = nlohmann::json;

// Upper limit for load and show times. The error text in read_seconds spells the number out, so
// the two have to change together.
constexpr double kLongestSeconds = 3600.0;

// Reads one JSON object strictly: every key must be one of `known`; errors name the entry.
class Reader {
  public:
    // The object and the origin are held by reference, so the parsed document and the origin text
    // must outlive this reader and its children. The path is owned, because at() builds a new
    // string for each child.
    Reader(const Json& object, std::string path, const std::string& origin)
        : object_(object), path_(std::move(path)), origin_(origin) {}

    // Call this before the reads: it also establishes that the value is an object. A banner key
    // "fil" fails as "pelmar.banner.fil is not a setting".
    void only(std::initializer_list<const char*> known) const {
        if (!object_.is_object()) {
            fail(path_, "is not an object");
        }
        for (const auto& [key, value] : object_.items()) {
            bool found = false;
            for (const char* k : known) {
                found = found || key == k;
            }
            if (!found) {
                fail(at(key), "is not a setting");
            }
        }
    }
    bool has(const char* key) const { return object_.contains(key); }
    Reader child(const char* key) const { return Reader(object_.at(key), at(key), origin_); }

    // An absent key leaves `out` untouched, which is how the defaults survive; the overloads below
    // do the same. A value of another type throws and is not converted, so 1 is not accepted for
    // true.
    void read(const char* key, bool& out) const {
        if (has(key)) {
            const Json& v = object_.at(key);
            if (!v.is_boolean()) {
                fail(at(key), "must be true or false");
            }
            out = v.get<bool>();
        }
    }
    void read(const char* key, std::string& out) const {
        if (has(key)) {
            const Json& v = object_.at(key);
            if (!v.is_string()) {
                fail(at(key), "must be a text");
            }
            out = v.get<std::string>();
        }
    }
    void read(const char* key, double& out) const {
        if (has(key)) {
            const Json& v = object_.at(key);
            if (!v.is_number() || !std::isfinite(v.get<double>())) {
                fail(at(key), "must be a number");
            }
            out = v.get<double>();
        }
    }
    // Starts from the current value, so an absent key writes the same number back. The range is
    // checked on the double, before narrowing, and both ends count as valid: 0 and 3600 pass, -1
    // and 3600.5 throw.
    void read_seconds(const char* key, float& out) const {
        double seconds = out;
        read(key, seconds);
        if (!(seconds >= 0.0 && seconds <= kLongestSeconds)) {
            fail(at(key), "must be a number of seconds from 0 to 3600");
        }
        out = static_cast<float>(seconds);
    }
    const Json& json() const { return object_; }
    const std::string& origin() const { return origin_; }
    std::string at(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw std::runtime_error("ad settings " + origin_ + ": " + where + " " + what);
    }

  private:
    const Json& object_;
    std::string path_;
    const std::string& origin_;
};

// A banner has no countdown, so "show_seconds" is left out of its known keys and is rejected there
// as an unknown setting.
void read_kind(const Reader& r, AdKindSettings& kind, bool full_screen) {
    if (full_screen) {
        r.only({"fill", "load_seconds", "failure_message", "show_seconds"});
        r.read_seconds("show_seconds", kind.show_seconds);
    } else {
        r.only({"fill", "load_seconds", "failure_message"});
    }
    r.read("fill", kind.fill);
    r.read_seconds("load_seconds", kind.load_seconds);
    r.read("failure_message", kind.failure_message);
}

void read_pelmar(const Reader& r, PelmarSettings& p) {
    r.only({"refuse_start", "start_failure_message", "banner", "interstitial", "rewarded", "reward",
            "test_units"});
    r.read("refuse_start", p.refuse_start);
    r.read("start_failure_message", p.start_failure_message);
    if (r.has("banner")) {
        read_kind(r.child("banner"), p.banner, false);
    }
    if (r.has("interstitial")) {
        read_kind(r.child("interstitial"), p.interstitial, true);
    }
    if (r.has("rewarded")) {
        read_kind(r.child("rewarded"), p.rewarded, true);
    }
    if (r.has("reward")) {
        const Reader reward = r.child("reward");
        reward.only({"type", "amount"});
        reward.read("type", p.reward_type);
        reward.read("amount", p.reward_amount);
    }
    if (r.has("test_units")) {
        const Reader units = r.child("test_units");
        units.only({"banner", "interstitial", "rewarded", "app"});
        units.read("banner", p.test_units.banner);
        units.read("interstitial", p.test_units.interstitial);
        units.read("rewarded", p.test_units.rewarded);
        units.read("app", p.test_units.app);
    }
}

void read_quorin(const Reader& r, QuorinSettings& q) {
    r.only(
        {"refuse_start", "start_failure_message", "default_placement", "placement", "placements"});
    r.read("refuse_start", q.refuse_start);
    r.read("start_failure_message", q.start_failure_message);
    r.read("default_placement", q.default_placement);
    // Must be read before "placements": edit() copies these values into a placement it creates, so
    // the other order would give new placements the built-in defaults instead of the file's.
    if (r.has("placement")) {
        read_kind(r.child("placement"), q.placement, true);
    }
    if (r.has("placements")) {
        const Reader list = r.child("placements");
        // The keys here are free placement names, so only() cannot check them and the object test
        // is made by hand.
        if (!list.json().is_object()) {
            list.fail("placements", "is not an object");
        }
        for (const auto& [name, value] : list.json().items()) {
            // With "placement" loading in 4 seconds, a new entry that gives just "fill": false
            // still loads in 4. "Interstitial_Android" exists from the start and keeps its own
            // defaults, such as a 5 second countdown.
            read_kind(Reader(value, list.at(name), list.origin()), q.edit(name), true);
        }
    }
}

}  // namespace

const char* ad_viewer_name(AdViewer viewer) {
    switch (viewer) {
        case AdViewer::Watch:
            return "watch";
        case AdViewer::Skip:
            return "skip";
        case AdViewer::Fail:
            return "fail";
        case AdViewer::Wait:
            return "wait";
    }
    return "watch";
}

// Compares against ad_viewer_name, so the spellings live in one place. The match is exact: "Watch"
// is not found. A new viewer needs a case there and an entry in this list.
std::optional<AdViewer> parse_ad_viewer(const std::string& name) {
    for (AdViewer v : {AdViewer::Watch, AdViewer::Skip, AdViewer::Fail, AdViewer::Wait}) {
        if (name == ad_viewer_name(v)) {
            return v;
        }
    }
    return std::nullopt;
}

// The reference points into these settings. Asking for an unlisted name creates no entry, so such
// a name keeps following later changes to `placement`.
const AdKindSettings& QuorinSettings::of(const std::string& name) const {
    auto it = placements.find(name);
    return it != placements.end() ? it->second : placement;
}

// A new entry is a snapshot: changing `placement` afterwards no longer reaches it. The returned
// reference stays valid while further placements are added, as a std::map does not move its
// elements.
AdKindSettings& QuorinSettings::edit(const std::string& name) {
    auto it = placements.find(name);
    if (it == placements.end()) {
        it = placements.emplace(name, placement).first;
    }
    return it->second;
}

// The pointer leads into the caller's settings, so writing through it changes them in place.
AdKindSettings* pelmar_kind(PelmarSettings& settings, const std::string& name) {
    if (name == "banner") {
        return &settings.banner;
    }
    if (name == "interstitial") {
        return &settings.interstitial;
    }
    if (name == "rewarded") {
        return &settings.rewarded;
    }
    return nullptr;
}

AdSettings parse_ad_settings(const std::string& json_text, const std::string& origin) {
    Json json;
    try {
        json = Json::parse(json_text);
    } catch (const Json::parse_error& e) {
        throw std::runtime_error("ad settings " + origin + ": not JSON: " + e.what());
    }
    AdSettings settings;
    const Reader root(json, "", origin);
    root.only({"viewer", "pelmar", "quorin"});
    if (root.has("viewer")) {
        std::string name;
        root.read("viewer", name);
        settings.viewer = parse_ad_viewer(name);
        // The viewer stays unset when the entry is absent; an unknown name is an error and does
        // not fall back to the default behaviour.
        if (!settings.viewer) {
            root.fail("viewer", "must be watch, skip, fail or wait");
        }
    }
    if (root.has("pelmar")) {
        read_pelmar(root.child("pelmar"), settings.pelmar);
    }
    if (root.has("quorin")) {
        read_quorin(root.child("quorin"), settings.quorin);
    }
    return settings;
}

AdSettings load_ad_settings(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("ad settings " + file.string() + ": cannot be read");
    }
    // An empty file gives empty text, which the parser rejects, so it is reported as not being
    // JSON; a file holding {} yields the defaults.
    std::ostringstream text;
    text << in.rdbuf();
    return parse_ad_settings(text.str(), file.string());
}

}  // namespace kb
