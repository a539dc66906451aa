#pragma once
// The settings file, settings.json in the config folder. Missing entries take their default.
// An entry that is unknown, of the wrong type or out of range, or a binding that gives one key
// to two actions, resets only itself: it takes its default, a log line names it, the rest of
// the file stands, and the file as it was is kept beside the mended one (never lost). Text
// that is not JSON at all is moved aside whole and replaced by the defaults. Keys are stored
// by position ("W", "Left Shift", the names of a US keyboard's keys); a file of the first
// format, which named keys by the letter they typed, is carried over through the keyboard
// layout on first read. Saving writes a temporary file, flushes it to disk and renames it over
// the old one, so a crash leaves the old or the new file, never half of one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/settings.h"

namespace kb {

// The file's text for these settings (pretty-printed JSON).
std::string settings_to_json(const Settings& settings);

struct SettingsRead {
    Settings settings;
    // One line per entry that was reset to its default, naming it and why.
    std::vector<std::string> reset;
    // The text is no JSON object at all: nothing of it was used.
    std::string unreadable;
    // The file named keys in the old way and was carried over.
    bool migrated = false;
};
// Reads the text over the defaults.
SettingsRead read_settings_json(const std::string& text);

// A settings file larger than this, or one that is not a regular file (a pipe, a device), is
// refused and left where it is; the defaults are used for the run.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

struct SettingsLoad {
    Settings settings;
    bool found = false;                // the file existed
    std::string problem;               // why the whole file was refused; empty when it was read
    std::vector<std::string> reset;    // the entries that took their default, and why
    bool migrated = false;             // old key names carried over (and the file rewritten)
    std::filesystem::path kept_aside;  // where the file as it was now is, when it was changed
};

// Reads the file; mends it on disk when entries were reset or carried over, keeping the old
// text aside. Every reset entry and a refused file are logged.
SettingsLoad load_settings_file(const std::filesystem::path& file);
// The key bindings of a file kept aside after its old key names were carried over, read again
// through the keyboard layout in force now. The game first reads its settings before the
// window exists, when the system's layout is not known yet (keys are then placed as on a US
// keyboard); once the window is open it carries them over again by the player's own layout.
// Nothing when the file cannot be read.
std::optional<ControlBindings> bindings_from_kept_file(const std::filesystem::path& kept);

// Empty on success, else why the file could not be written (the old file is left as it was).
std::string save_settings_file(const std::filesystem::path& file, const Settings& settings);

}  // namespace kb
