#pragma once
// The settings file, settings.json in the config folder. Missing entries take their default;
// an entry that is unknown, of the wrong type or out of range, a binding that gives one key
// to two actions, or text that is not JSON makes the whole file broken: it is moved aside
// (never lost), reported, and replaced by the defaults. Saving writes a temporary file,
// flushes it to disk and renames it over the old one, so a crash leaves the old or the new
// file, never half of one.
#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/settings/settings.h"

namespace kb {

// The file's text for these settings (pretty-printed JSON).
std::string settings_to_json(const Settings& settings);
// Reads the text into `out` (over the defaults). Empty on success, else the entry at fault.
std::string settings_from_json(const std::string& text, Settings& out);

// A settings file larger than this, or one that is not a regular file (a pipe, a device), is
// refused and left where it is; the defaults are used for the run.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

struct SettingsLoad {
    Settings settings;
    bool found = false;                // the file existed
    std::string problem;               // why the file was refused; empty when it was read
    std::filesystem::path kept_aside;  // where a refused file now is
};

SettingsLoad load_settings_file(const std::filesystem::path& file);
// Empty on success, else why the file could not be written (the old file is left as it was).
std::string save_settings_file(const std::filesystem::path& file, const Settings& settings);

}  // namespace kb
