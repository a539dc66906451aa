#include "engine/settings/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/log.h"

namespace kb {

namespace {

using nlohmann::json;

// 2: keys by position. 1: keys by the lower-case name of what they typed.
constexpr int kFormat = 2;
constexpr int kOldKeyNamesFormat = 1;

bool valid_quality_name(const std::string& q) {
    return q == "low" || q == "medium" || q == "high" || q == "auto";
}

// Gains are kept to whole percents, so the file reads 0.7 rather than 0.699999988.
double file_gain(float gain) {
    return std::round(static_cast<double>(gain) * 100.0) / 100.0;
}

json action_lists(const ControlBindings& b, bool pad) {
    json out = json::object();
    for (DriveAction a : all_actions()) {
        if (pad) {
            out[std::string(action_name(a))] = b.pad(a);
            continue;
        }
        json keys = json::array();
        for (Scancode k : b.keys(a)) {
            keys.push_back(scancode_name(k));
        }
        out[std::string(action_name(a))] = keys;
    }
    return out;
}

// What a reader of the log sees for an entry: "keys.brake" in quotes.
std::string quoted(const std::string& entry) {
    return "\"" + entry + "\"";
}

struct Reader {
    SettingsRead& out;
    int format = kFormat;

    void reset(const std::string& entry, const std::string& why) {
        out.reset.push_back(quoted(entry) + " " + why + "; it takes its default");
    }

    // A list of names, or nothing (and a reset line) when it is not one.
    std::optional<std::vector<std::string>> names(const json& value, const std::string& entry) {
        if (!value.is_array()) {
            reset(entry, "must be a list of names");
            return std::nullopt;
        }
        std::vector<std::string> list;
        for (const json& item : value) {
            if (!item.is_string() || item.get<std::string>().empty()) {
                reset(entry, "must hold names only");
                return std::nullopt;
            }
            list.push_back(item.get<std::string>());
        }
        return list;
    }

    // A key as the file names it: a position's name, or in the old format what the key typed
    // (found through the keyboard layout, so a key keeps its place on the player's keyboard).
    Scancode key(const std::string& name) const {
        if (format == kOldKeyNamesFormat) {
            return keyboard_layout().scancode_of(name);
        }
        return scancode_from_name(name);
    }

    // The "keys" or "pad" object. An action whose list is broken, names what no keyboard or
    // pad has, or takes another action's key resets to its default (less what others took).
    void bindings(const json& value, bool pad, ControlBindings& bindings) {
        const std::string section = pad ? "pad" : "keys";
        if (!value.is_object()) {
            reset(section, "must be an object of action names");
            return;
        }
        struct Entry {
            DriveAction action;
            std::optional<std::vector<Scancode>> keys;
            std::optional<std::vector<std::string>> inputs;
        };
        std::vector<Entry> entries;
        for (const auto& [name, list] : value.items()) {
            const std::string entry = section + "." + name;
            if (pad && name == "steer") {
                if (!list.is_string()) {
                    reset(entry, "must be the name of a stick axis");
                } else if (!bindings.set_steer_axis(list.get<std::string>()).empty()) {
                    reset(entry, "must name a stick axis (leftx, lefty, rightx or righty)");
                }
                continue;
            }
            const std::optional<DriveAction> action = action_from_name(name);
            if (!action) {
                reset(entry, "is not an action");
                continue;
            }
            Entry e{*action, std::nullopt, std::nullopt};
            if (std::optional<std::vector<std::string>> list_names = names(list, entry)) {
                if (pad) {
                    e.inputs = std::move(list_names);
                    for (const std::string& input : *e.inputs) {
                        if (!ControlBindings::valid_pad_input(input)) {
                            reset(entry, "names \"" + input + "\", which no pad has");
                            e.inputs.reset();
                            break;
                        }
                    }
                } else {
                    e.keys.emplace();
                    for (const std::string& key_name : *list_names) {
                        const Scancode code = key(key_name);
                        if (code == kNoScancode) {
                            reset(entry, "names \"" + key_name + "\", which is not a key");
                            e.keys.reset();
                            break;
                        }
                        e.keys->push_back(code);
                    }
                }
            }
            // Every named list is cleared first, so that moving a key between two actions
            // works in either order of the file.
            const std::string cleared =
                pad ? bindings.set_pad(*action, {}) : bindings.set_keys(*action, {});
            (void)cleared;  // clearing never conflicts
            entries.push_back(std::move(e));
        }
        std::vector<DriveAction> reverted;
        for (Entry& e : entries) {
            const std::string entry = section + "." + std::string(action_name(e.action));
            if (pad ? !e.inputs : !e.keys) {
                reverted.push_back(e.action);
                continue;
            }
            const std::string why =
                pad ? bindings.set_pad(e.action, *e.inputs) : bindings.set_keys(e.action, *e.keys);
            if (!why.empty()) {
                reset(entry, "cannot stand: " + why);
                reverted.push_back(e.action);
            }
        }
        // An action back to its defaults gets those the file did not give to another action.
        const ControlBindings defaults = ControlBindings::defaults();
        for (DriveAction action : reverted) {
            if (pad) {
                for (const std::string& input : defaults.pad(action)) {
                    (void)bindings.add_pad(action, input);  // refused when another has it
                }
            } else {
                for (Scancode k : defaults.keys(action)) {
                    (void)bindings.add_key(action, k);
                }
            }
        }
    }

    bool flag(const json& value, const std::string& entry, bool& into) {
        if (!value.is_boolean()) {
            reset(entry, "must be true or false");
            return false;
        }
        into = value.get<bool>();
        return true;
    }

    void window(const json& value, Settings& s) {
        if (!value.is_object()) {
            reset("window", "must be an object with \"width\" and \"height\"");
            return;
        }
        for (const auto& [name, side] : value.items()) {
            if (name != "width" && name != "height") {
                reset("window." + name, "is not a setting");
                continue;
            }
            if (!side.is_number_integer() || side.get<long long>() < Settings::kMinWindowSide ||
                side.get<long long>() > Settings::kMaxWindowSide) {
                reset("window." + name, "must be a whole number of pixels from " +
                                            std::to_string(Settings::kMinWindowSide) + " to " +
                                            std::to_string(Settings::kMaxWindowSide));
                continue;
            }
            (name == "width" ? s.window_width : s.window_height) = side.get<int>();
        }
    }

    void volume(const json& value, Settings& s) {
        if (!value.is_object()) {
            reset("volume", "must be an object with \"master\", \"music\" and \"effects\"");
            return;
        }
        for (const auto& [name, gain] : value.items()) {
            float* into = name == "master"    ? &s.master_volume
                          : name == "music"   ? &s.music_volume
                          : name == "effects" ? &s.effects_volume
                                              : nullptr;
            if (into == nullptr) {
                reset("volume." + name, "is not a setting");
            } else if (!gain.is_number() || !(gain.get<double>() >= 0.0) ||
                       !(gain.get<double>() <= 1.0)) {
                reset("volume." + name, "must be a number from 0 to 1");
            } else {
                *into = static_cast<float>(gain.get<double>());
            }
        }
    }

    void aids(const json& value, Settings& s) {
        if (!value.is_object()) {
            reset("parking_aids", "must be an object of switches");
            return;
        }
        for (const auto& [name, on] : value.items()) {
            bool* into = name == "sensors"       ? &s.parking_sensors
                         : name == "guide_lines" ? &s.guide_lines
                         : name == "bay_outline" ? &s.bay_outline
                                                 : nullptr;
            if (into == nullptr) {
                reset("parking_aids." + name, "is not a setting");
            } else {
                flag(on, "parking_aids." + name, *into);
            }
        }
    }
};

std::string errno_text() {
    return std::strerror(errno);
}

// A free name beside `file` for keeping its old text: settings.json.broken, then .broken.2...
std::filesystem::path aside_name(const std::filesystem::path& file, const std::string& suffix) {
    std::error_code ec;
    std::filesystem::path candidate = file.string() + suffix;
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = file.string() + suffix + "." + std::to_string(n);
    }
    return candidate;
}

}  // namespace

bool valid_quality(const std::string& quality) {
    return valid_quality_name(quality);
}

std::string settings_to_json(const Settings& s) {
    json pad = action_lists(s.bindings, true);
    pad["steer"] = s.bindings.steer_axis();
    const json out = {
        {"format", kFormat},
        {"quality", s.quality},
        {"fullscreen", s.fullscreen},
        {"window", {{"width", s.window_width}, {"height", s.window_height}}},
        {"vsync", s.vsync},
        {"volume",
         {{"master", file_gain(s.master_volume)},
          {"music", file_gain(s.music_volume)},
          {"effects", file_gain(s.effects_volume)}}},
        {"interface_scale", s.interface_scale},
        {"parking_aids",
         {{"sensors", s.parking_sensors},
          {"guide_lines", s.guide_lines},
          {"bay_outline", s.bay_outline}}},
        {"keys", action_lists(s.bindings, false)},
        {"pad", pad},
    };
    return out.dump(2) + "\n";
}

SettingsRead read_settings_json(const std::string& text) {
    SettingsRead result;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        result.unreadable = std::string("not JSON: ") + e.what();
        return result;
    }
    if (!doc.is_object()) {
        result.unreadable = "the file must hold one JSON object";
        return result;
    }
    Reader r{result};
    Settings& s = result.settings;
    // A file with no format is one written by hand before keys were stored by position.
    r.format = kOldKeyNamesFormat;
    if (doc.contains("format")) {
        const json& format = doc["format"];
        if (format.is_number_integer() &&
            (format.get<long long>() == kFormat || format.get<long long>() == kOldKeyNamesFormat)) {
            r.format = format.get<int>();
        } else {
            r.format = kFormat;
            r.reset("format", "must be " + std::to_string(kOldKeyNamesFormat) + " or " +
                                  std::to_string(kFormat));
        }
    }
    for (const auto& [name, value] : doc.items()) {
        if (name == "format" || name == "keys" || name == "pad") {
            continue;  // read above, or below after the plain entries
        }
        if (name == "quality") {
            if (!value.is_string() || !valid_quality_name(value.get<std::string>())) {
                r.reset(name, "must be \"low\", \"medium\", \"high\" or \"auto\"");
            } else {
                s.quality = value.get<std::string>();
            }
        } else if (name == "fullscreen") {
            r.flag(value, name, s.fullscreen);
        } else if (name == "vsync") {
            r.flag(value, name, s.vsync);
        } else if (name == "window") {
            r.window(value, s);
        } else if (name == "volume") {
            r.volume(value, s);
        } else if (name == "interface_scale") {
            if (!value.is_number_integer() ||
                value.get<long long>() < Settings::kMinInterfaceScale ||
                value.get<long long>() > Settings::kMaxInterfaceScale) {
                r.reset(name, "must be a whole percent from " +
                                  std::to_string(Settings::kMinInterfaceScale) + " to " +
                                  std::to_string(Settings::kMaxInterfaceScale));
            } else {
                s.interface_scale = value.get<int>();
            }
        } else if (name == "parking_aids") {
            r.aids(value, s);
        } else {
            r.reset(name, "is not a setting");
        }
    }
    for (const char* section : {"keys", "pad"}) {
        if (doc.contains(section)) {
            r.bindings(doc[section], section[0] == 'p', s.bindings);
        }
    }
    result.migrated = r.format == kOldKeyNamesFormat && doc.contains("keys");
    return result;
}

SettingsLoad load_settings_file(const std::filesystem::path& file) {
    SettingsLoad result;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        return result;  // no file yet: the defaults
    }
    // Only a plain file of a sensible size is read: a pipe would hang the start, a device or
    // a huge file would fill the memory. Such a file is left where it is.
    if (!ec && status.type() != std::filesystem::file_type::regular) {
        result.found = true;
        result.problem = "it is not a regular file";
        return result;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxSettingsFileBytes) {
        result.found = true;
        result.problem = "it is larger than 1 MiB";
        return result;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return result;  // gone since, or unreadable: the defaults
    }
    result.found = true;
    std::string text;
    char chunk[65536];
    while (text.size() <= kMaxSettingsFileBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    in.close();
    if (text.size() > kMaxSettingsFileBytes) {
        result.problem = "it is larger than 1 MiB";
        return result;
    }
    SettingsRead read = read_settings_json(text);
    if (!read.unreadable.empty()) {
        // Nothing of it can be used: the whole file goes aside and the defaults replace it.
        result.problem = read.unreadable;
        result.kept_aside = aside_name(file, ".broken");
        std::filesystem::rename(file, result.kept_aside, ec);
        if (ec) {
            result.problem += " (and it could not be moved aside: " + ec.message() + ")";
            result.kept_aside.clear();
            return result;  // left where it is, so the defaults are not written over it
        }
        if (std::string error = save_settings_file(file, result.settings); !error.empty()) {
            result.problem += " (and the defaults could not be written: " + error + ")";
        }
        return result;
    }
    result.settings = std::move(read.settings);
    result.reset = std::move(read.reset);
    result.migrated = read.migrated;
    for (const std::string& line : result.reset) {
        log_error("Settings: " + line);
    }
    if (result.reset.empty() && !result.migrated) {
        return result;
    }
    // The file is mended on disk, the player's own text kept beside it.
    const std::filesystem::path aside = aside_name(file, result.reset.empty() ? ".old" : ".broken");
    std::filesystem::copy_file(file, aside, ec);
    if (ec) {
        log_error("Settings: " + file.string() + " is left as it was (it could not be copied to " +
                  aside.string() + ": " + ec.message() + ")");
        return result;
    }
    result.kept_aside = aside;
    if (std::string error = save_settings_file(file, result.settings); !error.empty()) {
        log_error("Settings: " + file.string() + " could not be mended: " + error);
        return result;
    }
    log_info(std::string("Settings: ") +
             (result.migrated ? "the key bindings were carried over to keys by position"
                              : "the entries above took their defaults") +
             "; the file as it was is kept as " + aside.string());
    return result;
}

std::optional<ControlBindings> bindings_from_kept_file(const std::filesystem::path& kept) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(kept, ec) ||
        std::filesystem::file_size(kept, ec) > kMaxSettingsFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(kept, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        return std::nullopt;
    }
    SettingsRead read = read_settings_json(text.str());
    if (!read.unreadable.empty()) {
        return std::nullopt;
    }
    return std::move(read.settings.bindings);
}

std::string save_settings_file(const std::filesystem::path& file, const Settings& settings) {
    std::error_code ec;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return "cannot make the folder " + folder.string() + ": " + ec.message();
        }
    }
    const std::string text = settings_to_json(settings);
    const std::filesystem::path temporary =
        file.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return "cannot write " + temporary.string() + ": " + errno_text();
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string why = "cannot write " + temporary.string() + ": " + errno_text();
            ::close(fd);
            ::unlink(temporary.c_str());
            return why;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const std::string why = "cannot write " + temporary.string() + ": " + errno_text();
        ::unlink(temporary.c_str());
        return why;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const std::string why = "cannot replace " + file.string() + ": " + errno_text();
        ::unlink(temporary.c_str());
        return why;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace kb
