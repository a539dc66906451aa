/*
 * Turns settings into JSON text and back, and moves that text to and from disk. Loading checks the
 * file's kind and size, parses the text into a fresh Settings and hands it over only if the whole
 * text is accepted; a refused file is renamed aside and defaults are written in its place. Saving
 * goes through a temporary file that is renamed over the real one, so a failed write leaves the
 * previous settings untouched. Errors travel as strings, where empty means success.
 */
#include "engine/settings/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace kb {

namespace {

using nlohmann::json;

// Written into each file and the one number accepted on reading. Raising it makes files with the
// old number count as refused, so loading would set them aside and start from defaults.
constexpr int kFormat = 1;

// The match is exact: "High" is refused, unlike key and pad names, which are lowercased first.
bool valid_quality_name(const std::string& q) {
    return q == "low" || q == "medium" || q == "high" || q == "auto";
}

// Lists each action, even one with nothing bound. The empty list matters: an action left out of
// the file would get its defaults back on reading, while one written as [] stays unbound.
json action_lists(const ControlBindings& b, bool pad) {
    json out = json::object();
    for (DriveAction a : all_actions()) {
        out[std::string(action_name(a))] = pad ? b.pad(a) : b.keys(a);
    }
    return out;
}

// Reads a list of names; empty on success.
std::string read_names(const json& value, const std::string& where, std::vector<std::string>& out) {
    // Names are appended to out as they pass, so after an error it may hold the first part of the
    // list.
    if (!value.is_array()) {
        return where + " must be a list of names";
    }
    for (const json& item : value) {
        if (!item.is_string() || item.get<std::string>().empty()) {
            return where + " must hold names only";
        }
        std::string name = item.get<std::string>();
        for (char& c : name) {
            // Lowercasing lets "Space" and "space" name the same key. The cast to unsigned char is
            // needed because std::tower is undefined for negative values, which a plain char can
            // hold for bytes outside ASCII.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out.push_back(std::move(name));
    }
    return {};
}

// The "keys" or "pad" object; empty on success. Lists it leaves out keep their defaults, but
// an action named must not take a key that another action's default still has.
std::string read_bindings(const json& value, bool pad, ControlBindings& bindings) {
    // Works in passes: read and clear each named action, refill those that named something
    // unknown, then assign the lists. An error can return with bindings partly cleared, so the
    // caller must pass a copy it is ready to throw away.
    const std::string section = pad ? "pad" : "keys";
    if (!value.is_object()) {
        return "\"" + section + "\" must be an object of action names";
    }
    // Every named list is cleared first, so that moving a key between two actions works in
    // either order of the file.
    std::vector<std::pair<DriveAction, std::vector<std::string>>> lists;
    // Kept apart from lists because an empty list alone is ambiguous: it can also be the player's
    // wish to leave the action unbound.
    std::vector<DriveAction> reverted;  // actions that named a key or pad input nothing has
    for (const auto& [name, list] : value.items()) {
        // The steering axis sits among the pad's actions in the file but is a single name and not
        // a list, so it is read at the end.
        if (pad && name == "steer") {
            continue;
        }
        const std::optional<DriveAction> action = action_from_name(name);
        if (!action) {
            return "\"" + section + "." + name + "\" is not an action";
        }
        std::vector<std::string> names;
        if (std::string why = read_names(list, "\"" + section + "." + name + "\"", names);
            !why.empty()) {
            return why;
        }
        for (const std::string& entry : names) {
            const bool known = pad ? ControlBindings::valid_pad_input(entry)
                                   : ControlBindings::valid_key_name(entry);
            if (!known) {
                // No key or pad input has that name, so the action could never be worked by
                // it: this action alone keeps its own defaults, the rest of the file stands.
                log_error("Settings: \"" + section + "." + name + "\" names \"" + entry +
                          "\", which is not a " + (pad ? "pad input" : "key") +
                          "; that action keeps its default " + (pad ? "pad inputs" : "keys"));
                reverted.push_back(*action);
                // One unknown name discards the valid ones beside it too, since the action goes
                // back to its defaults as a whole.
                names.clear();
                break;
            }
        }
        lists.emplace_back(*action, std::move(names));
        const std::string cleared =
            pad ? bindings.set_pad(*action, {}) : bindings.set_keys(*action, {});
        (void)cleared;  // clearing never conflicts
    }
    // An action returned to its defaults gives up the defaults the file gives to others.
    const ControlBindings defaults = ControlBindings::defaults();
    for (auto& [action, names] : lists) {
        if (std::find(reverted.begin(), reverted.end(), action) == reverted.end()) {
            continue;
        }
        for (const std::string& key : pad ? defaults.pad(action) : defaults.keys(action)) {
            // The search covers all lists, including those of reverted actions already refilled,
            // so a default is handed out once. If a reverted action has two default keys and the
            // file gives one of them to another action, it gets back only the other key.
            const bool taken = std::any_of(lists.begin(), lists.end(), [&](const auto& other) {
                return std::find(other.second.begin(), other.second.end(), key) !=
                       other.second.end();
            });
            if (!taken) {
                names.push_back(key);
            }
        }
    }
    // By now the named actions are all empty, so a conflict here comes from two lists sharing a
    // name or from the default of an action the file leaves out. Either one refuses the whole
    // file.
    for (auto& [action, names] : lists) {
        const std::string why = pad ? bindings.set_pad(action, std::move(names))
                                    : bindings.set_keys(action, std::move(names));
        if (!why.empty()) {
            return "\"" + section + "." + std::string(action_name(action)) + "\": " + why;
        }
    }
    if (pad && value.contains("steer")) {
        const json& steer = value["steer"];
        if (!steer.is_string()) {
            return "\"pad.steer\" must be the name of a stick axis";
        }
        if (std::string why = bindings.set_steer_axis(steer.get<std::string>()); !why.empty()) {
            // A name no stick has: steering keeps its default axis, the rest stands.
            log_error("Settings: \"pad.steer\": " + why + "; steering keeps the default axis \"" +
                      bindings.steer_axis() + "\"");
        }
    }
    return {};
}

std::string read_window(const json& value, Settings& out) {
    if (!value.is_object()) {
        return "\"window\" must be an object with \"width\" and \"height\"";
    }
    for (const auto& [name, side] : value.items()) {
        if (name != "width" && name != "height") {
            return "\"window." + name + "\" is not a setting";
        }
        // The range is checked as long long before the value is narrowed to int. Otherwise
        // 4294967616, which is 2^32 + 320, could wrap to 320 and pass as a valid side.
        if (!side.is_number_integer() || side.get<long long>() < Settings::kMinWindowSide ||
            side.get<long long>() > Settings::kMaxWindowSide) {
            return "\"window." + name + "\" must be a whole number of pixels from " +
                   std::to_string(Settings::kMinWindowSide) + " to " +
                   std::to_string(Settings::kMaxWindowSide);
        }
        (name == "width" ? out.window_width : out.window_height) = side.get<int>();
    }
    return {};
}

std::string errno_text() {
    return std::strerror(errno);
}

// A free name beside `file` for keeping a refused file: settings.json.broken, then .broken.2...
std::filesystem::path aside_name(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path candidate = file.string() + ".broken";
    // With .broken and .broken.2 present, the loop ends at .broken.3. When exists fails it returns
    // false and sets ec, which ends the loop instead of repeating it forever.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = file.string() + ".broken." + std::to_string(n);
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
    // Braces holding only pairs that start with a string become a JSON object, which is how
    // "window" gets its two members. The reader refuses names it does not know, so each entry
    // written here needs a matching branch in settings_from_json.
    const json out = {
        {"format", kFormat},
        {"quality", s.quality},
        {"fullscreen", s.fullscreen},
        {"window", {{"width", s.window_width}, {"height", s.window_height}}},
        {"keys", action_lists(s.bindings, false)},
        {"pad", pad},
    };
    return out.dump(2) + "\n";
}

// Entries missing from the text keep their defaults, and that includes "format". The first problem
// found ends the reading.
std::string settings_from_json(const std::string& text, Settings& out) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        return std::string("not JSON: ") + e.what();
    }
    if (!doc.is_object()) {
        return "the file must hold one JSON object";
    }
    // Filled in place of out, so a refused text leaves the caller's settings as they were.
    Settings s;
    for (const auto& [name, value] : doc.items()) {
        std::string why;
        if (name == "format") {
            // A number with a fraction part, such as 1.0, is refused as well, because the parser
            // does not store it as an integer.
            if (!value.is_number_integer() || value.get<long long>() != kFormat) {
                why = "\"format\" must be " + std::to_string(kFormat);
            }
        } else if (name == "quality") {
            if (!value.is_string() || !valid_quality_name(value.get<std::string>())) {
                why = "\"quality\" must be \"low\", \"medium\", \"high\" or \"auto\"";
            } else {
                s.quality = value.get<std::string>();
            }
        } else if (name == "fullscreen") {
            if (!value.is_boolean()) {
                why = "\"fullscreen\" must be true or false";
            } else {
                s.fullscreen = value.get<bool>();
            }
        } else if (name == "window") {
            why = read_window(value, s);
        } else if (name == "keys" || name == "pad") {
            continue;  // read below, after the plain entries
        } else {
            why = "\"" + name + "\" is not a setting";
        }
        if (!why.empty()) {
            return why;
        }
    }
    for (const char* section : {"keys", "pad"}) {
        if (doc.contains(section)) {
            const bool pad = section[0] == 'p';
            if (std::string why = read_bindings(doc[section], pad, s.bindings); !why.empty()) {
                return why;
            }
        }
    }
    out = std::move(s);
    return {};
}

// A missing or unopenable file gives defaults with found false. Otherwise found is true, and a
// non-empty problem says why the defaults are in use; kept_aside is set only when the refused file
// was really moved.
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
    // The limit is checked again while reading, as the file may have grown or its size may have
    // been unavailable. The last read usually comes up short and sets the fail state, so the loop
    // goes by the byte count to keep that final piece.
    while (text.size() <= kMaxSettingsFileBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    in.close();
    if (text.size() > kMaxSettingsFileBytes) {
        result.problem = "it is larger than 1 MiB";
        return result;
    }
    std::string why = settings_from_json(text, result.settings);
    if (why.empty()) {
        return result;
    }
    result.problem = why;
    result.settings = Settings{};
    result.kept_aside = aside_name(file);
    // The move has to come before the defaults are saved, because saving replaces whatever stands
    // under the original name.
    std::filesystem::rename(file, result.kept_aside, ec);
    if (ec) {
        result.problem += " (and it could not be moved aside: " + ec.message() + ")";
        result.kept_aside.clear();
        return result;  // left where it is, so the defaults are not written over it
    }
    // A failure here only extends the message: the run goes on with defaults in memory, and the
    // refused file stays under its new name.
    if (std::string error = save_settings_file(file, result.settings); !error.empty()) {
        result.problem += " (and the defaults could not be written: " + error + ")";
    }
    return result;
}

// The order is write, sync, close, rename. Until the rename, the old file stands complete, and
// each failure after the temporary file is opened removes it again.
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
    // The temporary file sits in the same folder because a rename cannot cross file systems. The
    // process id keeps two running copies from writing into the same one.
    const std::filesystem::path temporary =
        file.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return "cannot write " + temporary.string() + ": " + errno_text();
    }
    std::size_t written = 0;
    // A write may take only part of the text: if 600 of 1000 bytes go out, the next round starts
    // at byte 600 and asks for 400. A signal that interrupts the call before anything is written
    // just repeats it.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, as retrying without progress could loop forever.
        if (n <= 0) {
            // The message is built before close and unlink, which may overwrite errno.
            const std::string why = "cannot write " + temporary.string() + ": " + errno_text();
            ::close(fd);
            ::unlink(temporary.c_str());
            return why;
        }
        written += static_cast<std::size_t>(n);
    }
    // Without this sync, a crash soon after the rename could leave the new name on a file whose
    // contents never reached the disk.
    const bool synced = ::fsync(fd) == 0;
    // Closed even when the sync failed, so the descriptor does not leak. A close error counts as a
    // failed write, since some file systems report write errors only then.
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const std::string why = "cannot write " + temporary.string() + ": " + errno_text();
        ::unlink(temporary.c_str());
        return why;
    }
    // Replaces an existing file in one step, so a reader sees either the old text or the new, not
    // a mixture.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const std::string why = "cannot replace " + file.string() + ": " + errno_text();
        ::unlink(temporary.c_str());
        return why;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Failure to open or sync the folder is ignored, because the new file is already in place and
    // readable.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace kb
