#pragma once
// The run's settings as an engine service: read from the settings file at start, changed by
// the controls and options screens and saved back.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/engine_system.h"
#include "engine/settings/settings.h"

namespace kb {

class Engine;

class GameSettings : public EngineSystem {
  public:
    // `file` empty: the settings are kept for the run only and never saved.
    GameSettings(Settings settings, std::filesystem::path file)
        : settings_(std::move(settings)), file_(std::move(file)) {}

    const Settings& settings() const { return settings_; }
    Settings& edit() { return settings_; }
    const std::filesystem::path& file() const { return file_; }
    // Writes the settings file; empty on success, else why not (also logged).
    std::string save();
    // Called after each save that reached the file (the browser copies it on to its lasting
    // storage at once, so a changed setting survives a tab closed right after).
    void set_on_saved(std::function<void()> on_saved) { on_saved_ = std::move(on_saved); }

    // While the controls or the options screen is open it takes every key: the back action
    // and the pause binding leave the panels beneath it alone.
    bool bindings_screen_open() const { return bindings_screen_open_; }
    void set_bindings_screen_open(bool open) { bindings_screen_open_ = open; }

    // The file kept aside when old key names were carried over at start (empty when none
    // were): the window carries them over again once the player's layout is known.
    const std::filesystem::path& keys_carried_from() const { return keys_carried_from_; }
    void set_keys_carried_from(std::filesystem::path file) { keys_carried_from_ = std::move(file); }

  private:
    Settings settings_;
    std::filesystem::path keys_carried_from_;
    std::filesystem::path file_;
    bool bindings_screen_open_ = false;
    std::function<void()> on_saved_;
};

// The bindings of the run: the engine's settings, or the defaults where there are none.
const ControlBindings& control_bindings(const Engine& engine);

}  // namespace kb
