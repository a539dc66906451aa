// The settings file: what it holds survives a save and a read, missing entries take their
// defaults, a broken file is kept aside and replaced by the defaults, and a save that cannot
// be made leaves the old file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/settings/settings_file.h"

namespace kb {
namespace {

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kerbside-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = folder / "settings.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::string& text) { std::ofstream(file) << text; }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder;
    std::filesystem::path file;
};

TEST_F(SettingsFile, WhatIsSavedIsReadBackAndNoTemporaryFileIsLeft) {
    Settings s;
    s.quality = "low";
    s.fullscreen = true;
    s.window_width = 1600;
    s.window_height = 900;
    ASSERT_EQ(s.bindings.set_keys(DriveAction::Accelerate, {"i"}), "");
    ASSERT_EQ(s.bindings.set_pad(DriveAction::Camera, {"x", "lefty-"}), "");
    ASSERT_EQ(s.bindings.set_steer_axis("rightx"), "");
    ASSERT_EQ(save_settings_file(file, s), "");
    const SettingsLoad loaded = load_settings_file(file);
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(loaded.settings, s);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "settings.json");
    }
    // No file: the defaults, and nothing written.
    std::filesystem::remove(file);
    const SettingsLoad none = load_settings_file(file);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.settings, Settings{});
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SettingsFile, MissingEntriesKeepTheirDefaultsAndKeysMoveBetweenActions) {
    write(R"({"fullscreen": true, "keys": {"brake": ["W", "down"], "accelerate": ["up"]}})");
    const SettingsLoad loaded = load_settings_file(file);
    ASSERT_EQ(loaded.problem, "");
    EXPECT_TRUE(loaded.settings.fullscreen);
    EXPECT_EQ(loaded.settings.quality, "auto");
    EXPECT_EQ(loaded.settings.window_width, 1280);
    const ControlBindings& b = loaded.settings.bindings;
    EXPECT_EQ(b.keys(DriveAction::Brake), (std::vector<std::string>{"w", "down"}));
    EXPECT_EQ(b.keys(DriveAction::Accelerate), (std::vector<std::string>{"up"}));
    EXPECT_EQ(b.keys(DriveAction::Reverse), (std::vector<std::string>{"r"}));
    EXPECT_EQ(b.pad(DriveAction::Accelerate), (std::vector<std::string>{"righttrigger"}));
}

// A key or pad input name that nothing has returns that action alone to its defaults (and a
// steering axis no stick has returns steering to its default axis), with a line in the log
// naming it; the rest of the file stands and nothing is kept aside.
TEST_F(SettingsFile, ANameNoKeyOrPadHasReturnsItsBindingAloneToTheDefaults) {
    struct Case {
        const char* text;
        DriveAction reverted;
        bool pad;
        std::vector<std::string> ends_with;  // the reverted action's keys or pad inputs
        const char* logged;
    };
    const Case cases[] = {
        {R"({"fullscreen": true, "keys": {"camera": ["notakey"], "reverse": ["t"]}})",
         DriveAction::Camera,
         false,
         {"c"},
         "\"keys.camera\" names \"notakey\", which is not a key"},
        // Its default keys that the file gives to another action stay with that action.
        {R"({"fullscreen": true, "keys": {"accelerate": ["up", "keypad 99"], "brake": ["w"]}})",
         DriveAction::Accelerate,
         false,
         {"up"},
         "\"keys.accelerate\" names \"keypad 99\""},
        {R"({"fullscreen": true, "pad": {"reverse": ["nothing"], "camera": ["x"]}})",
         DriveAction::Reverse, true, ControlBindings::defaults().pad(DriveAction::Reverse),
         "\"pad.reverse\" names \"nothing\", which is not a pad input"},
        // The same for pads: the default the file moved to another action stays there.
        {R"({"fullscreen": true, "pad": {"accelerate": ["leftx*"], "brake": ["righttrigger"]}})",
         DriveAction::Accelerate,
         true,
         {},
         "\"pad.accelerate\" names \"leftx*\""},
    };
    for (const Case& c : cases) {
        Log::get().clear();
        write(c.text);
        const SettingsLoad loaded = load_settings_file(file);
        EXPECT_EQ(loaded.problem, "") << c.text;
        EXPECT_TRUE(loaded.kept_aside.empty()) << c.text;
        EXPECT_TRUE(loaded.settings.fullscreen) << "the rest of the file stands: " << c.text;
        EXPECT_TRUE(Log::get().contains(c.logged)) << c.text;
        const ControlBindings& b = loaded.settings.bindings;
        EXPECT_EQ(c.pad ? b.pad(c.reverted) : b.keys(c.reverted), c.ends_with) << c.text;
    }
    // The other actions kept what the file gave them.
    write(cases[0].text);
    EXPECT_EQ(load_settings_file(file).settings.bindings.keys(DriveAction::Reverse),
              (std::vector<std::string>{"t"}));
    write(cases[1].text);
    EXPECT_EQ(load_settings_file(file).settings.bindings.keys(DriveAction::Brake),
              (std::vector<std::string>{"w"}));
    write(cases[2].text);
    EXPECT_EQ(load_settings_file(file).settings.bindings.pad(DriveAction::Camera),
              (std::vector<std::string>{"x"}));
    write(cases[3].text);
    EXPECT_EQ(load_settings_file(file).settings.bindings.pad(DriveAction::Brake),
              (std::vector<std::string>{"righttrigger"}));

    // A steering axis no stick has: the default axis, the pad lists as the file gives them.
    Log::get().clear();
    write(R"({"pad": {"steer": "lefttrigger", "camera": ["x"]}})");
    const SettingsLoad steer = load_settings_file(file);
    EXPECT_EQ(steer.problem, "");
    EXPECT_EQ(steer.settings.bindings.steer_axis(), "leftx");
    EXPECT_EQ(steer.settings.bindings.pad(DriveAction::Camera), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(Log::get().contains("\"pad.steer\": \"lefttrigger\" is not a stick axis"));
}

TEST_F(SettingsFile, ABrokenFileIsKeptAsideReportedAndReplacedByTheDefaults) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"{\"quality\": \"ultra\"}",
         "\"quality\" must be \"low\", \"medium\", \"high\" or \"auto\""},
        {"{\"window\": {\"width\": 100}}",
         "\"window.width\" must be a whole number of pixels from 320 to 16384"},
        {"{\"fullscreen\": 1}", "\"fullscreen\" must be true or false"},
        {"{\"volume\": 0.5}", "\"volume\" is not a setting"},
        {"{\"keys\": {\"brake\": [\"w\"]}}",
         "\"keys.brake\": the key \"w\" is already bound to Accelerate"},
        {"{\"keys\": {\"jump\": [\"space\"]}}", "\"keys.jump\" is not an action"},
        {"{\"pad\": {\"steer\": 3}}", "\"pad.steer\" must be the name of a stick axis"},
        {"[1, 2]", "the file must hold one JSON object"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        write(c.text);
        const SettingsLoad loaded = load_settings_file(file);
        EXPECT_EQ(loaded.problem, c.problem) << c.text;
        EXPECT_EQ(loaded.settings, Settings{}) << c.text;
        EXPECT_EQ(loaded.kept_aside, folder / "settings.json.broken") << c.text;
        EXPECT_EQ(read(loaded.kept_aside), c.text) << "the player's file is never lost";
        EXPECT_EQ(read(file), settings_to_json(Settings{})) << c.text;
    }
    // Text that is not JSON; a second broken file does not overwrite the first one kept.
    write("{\"quality\": ");
    const SettingsLoad again = load_settings_file(file);
    EXPECT_EQ(again.problem.rfind("not JSON", 0), 0u) << again.problem;
    EXPECT_EQ(again.kept_aside, folder / "settings.json.broken.2");
    EXPECT_EQ(read(folder / "settings.json.broken"), "[1, 2]");
}

TEST_F(SettingsFile, ASaveThatCannotBeMadeLeavesTheOldFileWhole) {
    Settings s;
    s.quality = "high";
    ASSERT_EQ(save_settings_file(file, s), "");
    const std::string before = read(file);
    // The temporary file's name is taken by a folder, so the write fails before the rename.
    std::filesystem::create_directories(file.string() + ".tmp-" + std::to_string(::getpid()));
    Settings other;
    other.quality = "low";
    EXPECT_NE(save_settings_file(file, other), "");
    EXPECT_EQ(read(file), before);
    // A folder that cannot be made is reported too.
    std::ofstream(folder / "plain") << "x";
    EXPECT_NE(save_settings_file(folder / "plain" / "settings.json", s), "");
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

TEST_F(SettingsFile, PipesDevicesAndHugeFilesAreRefusedAndLeftWhereTheyAre) {
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "not a regular file"},
        {"link to a device", [&] { std::filesystem::create_symlink("/dev/zero", file); },
         "not a regular file"},
        {"over 1 MiB", [&] { write("{" + std::string(kMaxSettingsFileBytes, ' ') + "}"); },
         "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        c.make();
        const auto type = std::filesystem::symlink_status(file).type();
        const SettingsLoad loaded = load_settings_file(file);  // returns: never hangs
        EXPECT_TRUE(loaded.found);
        EXPECT_NE(loaded.problem.find(c.problem), std::string::npos) << loaded.problem;
        EXPECT_TRUE(loaded.kept_aside.empty());
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), type) << "left where it is";
        EXPECT_EQ(loaded.settings.quality, Settings{}.quality);
    }
    // Just under the limit is read.
    std::filesystem::remove(file);
    write("{" + std::string(kMaxSettingsFileBytes - 30, ' ') + "\"quality\": \"low\"}");
    ASSERT_LE(std::filesystem::file_size(file), kMaxSettingsFileBytes);
    const SettingsLoad loaded = load_settings_file(file);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(loaded.settings.quality, "low");
}

}  // namespace
}  // namespace kb
