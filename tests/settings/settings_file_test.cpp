// The settings file: what it holds survives a save and a read, missing entries take their
// defaults, a bad entry resets only itself, old key names are carried over to positions,
// text that is no settings object is kept aside and replaced by the defaults, and a save that
// cannot be made leaves the old file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/settings/game_settings.h"
#include "engine/settings/settings_file.h"
#include "input/second_layout.h"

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

std::vector<Scancode> positions(std::initializer_list<const char*> names) {
    std::vector<Scancode> out;
    for (const char* name : names) {
        out.push_back(scancode_from_name(name));
    }
    return out;
}

TEST_F(SettingsFile, WhatIsSavedIsReadBackAndNoTemporaryFileIsLeft) {
    Settings s;
    s.quality = "low";
    s.fullscreen = true;
    s.window_width = 1600;
    s.window_height = 900;
    s.vsync = true;
    s.master_volume = 0.7f;
    s.music_volume = 0.25f;
    s.effects_volume = 0.0f;
    s.interface_scale = 130;
    s.parking_sensors = false;
    s.bay_outline = false;
    ASSERT_EQ(s.bindings.set_keys(DriveAction::Accelerate, positions({"I", "Left Shift"})), "");
    ASSERT_EQ(s.bindings.set_pad(DriveAction::Camera, {"x", "lefty-"}), "");
    ASSERT_EQ(s.bindings.set_steer_axis("rightx"), "");
    ASSERT_EQ(save_settings_file(file, s), "");
    // Keys are kept by the names of their places, gains in whole percents.
    const std::string text = read(file);
    EXPECT_NE(text.find("\"accelerate\": [\n      \"I\",\n      \"Left Shift\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"master\": 0.7,"), std::string::npos) << text;
    const SettingsLoad loaded = load_settings_file(file);
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_TRUE(loaded.reset.empty());
    EXPECT_FALSE(loaded.migrated);
    Settings expected = s;
    expected.master_volume = 0.7f;  // read back from 0.7 exactly as written
    EXPECT_EQ(loaded.settings, expected);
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
    write(R"({"format": 2, "fullscreen": true,
              "keys": {"brake": ["W", "Down"], "accelerate": ["Up"]}})");
    const SettingsLoad loaded = load_settings_file(file);
    ASSERT_EQ(loaded.problem, "");
    EXPECT_TRUE(loaded.reset.empty());
    EXPECT_TRUE(loaded.kept_aside.empty()) << "a sound file is left as it is";
    EXPECT_TRUE(loaded.settings.fullscreen);
    EXPECT_EQ(loaded.settings.quality, "auto");
    EXPECT_EQ(loaded.settings.window_width, 1280);
    EXPECT_FALSE(loaded.settings.vsync);
    EXPECT_EQ(loaded.settings.interface_scale, 100);
    const ControlBindings& b = loaded.settings.bindings;
    EXPECT_EQ(b.keys(DriveAction::Brake), positions({"W", "Down"}));
    EXPECT_EQ(b.keys(DriveAction::Accelerate), positions({"Up"}));
    EXPECT_EQ(b.keys(DriveAction::Reverse), positions({"R"}));
    EXPECT_EQ(b.pad(DriveAction::Accelerate), (std::vector<std::string>{"righttrigger"}));
}

// One bad entry resets itself alone: it takes its default with a log line naming it, every
// other entry of the file stands (the key bindings too), the file is mended on disk, and the
// player's text is kept beside it.
TEST_F(SettingsFile, ABadEntryResetsOnlyItself) {
    // Beside each bad entry: a sound one that must survive, and a rebound key.
    const std::string sound = R"("format": 2, "vsync": true, "keys": {"camera": ["V"]})";
    struct Case {
        std::string entry;
        std::string logged;
        bool (*is_default)(const Settings&);
    };
    const std::vector<Case> cases = {
        {R"("quality": "ultra")",
         "\"quality\" must be \"low\", \"medium\", \"high\" or \"auto\"; it takes its default",
         [](const Settings& s) { return s.quality == "auto"; }},
        {R"("window": {"width": 100, "height": 800})",
         "\"window.width\" must be a whole number of pixels from 320 to 16384",
         [](const Settings& s) { return s.window_width == 1280 && s.window_height == 800; }},
        {R"("fullscreen": 1)", "\"fullscreen\" must be true or false",
         [](const Settings& s) { return !s.fullscreen; }},
        {R"("volume": {"master": 0.5, "music": 2})",
         "\"volume.music\" must be a number from 0 to 1",
         [](const Settings& s) { return s.music_volume == 1.0f && s.master_volume == 0.5f; }},
        {R"("volume": 0.5)", "\"volume\" must be an object",
         [](const Settings& s) { return s.master_volume == 1.0f; }},
        {R"("interface_scale": 175)", "\"interface_scale\" must be a whole percent from 100 to 150",
         [](const Settings& s) { return s.interface_scale == 100; }},
        {R"("parking_aids": {"sensors": "no", "guide_lines": false})",
         "\"parking_aids.sensors\" must be true or false",
         [](const Settings& s) { return s.parking_sensors && !s.guide_lines; }},
        {R"("colour": "red")", "\"colour\" is not a setting", [](const Settings&) { return true; }},
        {R"("format": 9)", "\"format\" must be 1 or 2", [](const Settings&) { return true; }},
        {R"("pad": {"reverse": ["nothing"]})",
         "\"pad.reverse\" names \"nothing\", which no pad has",
         [](const Settings& s) {
             return s.bindings.pad(DriveAction::Reverse) == std::vector<std::string>{"b"};
         }},
        {R"("pad": {"steer": "lefttrigger"})", "\"pad.steer\" must name a stick axis",
         [](const Settings& s) { return s.bindings.steer_axis() == "leftx"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Log::get().clear();
        const std::string text = "{" + sound + ", " + c.entry + "}";
        write(text);
        const SettingsLoad loaded = load_settings_file(file);
        EXPECT_EQ(loaded.problem, "");
        ASSERT_EQ(loaded.reset.size(), 1u);
        EXPECT_NE(loaded.reset[0].find(c.logged), std::string::npos) << loaded.reset[0];
        EXPECT_TRUE(Log::get().contains("Settings: " + loaded.reset[0]));
        EXPECT_TRUE(c.is_default(loaded.settings));
        EXPECT_TRUE(loaded.settings.vsync) << "the rest of the file stands";
        EXPECT_EQ(loaded.settings.bindings.keys(DriveAction::Camera), positions({"V"}));
        EXPECT_EQ(loaded.kept_aside, folder / "settings.json.broken");
        EXPECT_EQ(read(loaded.kept_aside), text) << "the player's file is never lost";
        EXPECT_EQ(read(file), settings_to_json(loaded.settings)) << "mended on disk";
        EXPECT_TRUE(load_settings_file(file).reset.empty()) << "and read clean the next time";
    }
}

// A key list that cannot stand returns that action alone to its default keys, less those the
// file gives to another action.
TEST_F(SettingsFile, ABadKeyListReturnsItsActionAloneToTheDefaults) {
    struct Case {
        const char* text;
        DriveAction reverted;
        std::vector<Scancode> keys;  // what the reverted action ends with
        const char* logged;
    };
    const Case cases[] = {
        {R"({"format": 2, "keys": {"camera": ["notakey"], "reverse": ["T"]}})", DriveAction::Camera,
         positions({"C"}), "\"keys.camera\" names \"notakey\", which is not a key"},
        {R"({"format": 2, "keys": {"accelerate": ["Up", "Keypad 99"], "brake": ["W"]}})",
         DriveAction::Accelerate, positions({"Up"}), "\"keys.accelerate\" names \"Keypad 99\""},
        // Brake asks for accelerate's W, which accelerate keeps (it is not named in the file).
        {R"({"format": 2, "keys": {"brake": ["W"]}})", DriveAction::Brake, positions({"Down", "S"}),
         "\"keys.brake\" cannot stand: the key \"W\" is already bound to Accelerate"},
        {R"({"format": 2, "keys": {"jump": ["Space"], "reverse": ["T"]}})", DriveAction::Camera,
         positions({"C"}), "\"keys.jump\" is not an action"},
        {R"({"format": 2, "keys": {"camera": "V", "reverse": ["T"]}})", DriveAction::Camera,
         positions({"C"}), "\"keys.camera\" must be a list of names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        const SettingsLoad loaded = load_settings_file(file);
        EXPECT_EQ(loaded.problem, "");
        ASSERT_EQ(loaded.reset.size(), 1u);
        EXPECT_NE(loaded.reset[0].find(c.logged), std::string::npos) << loaded.reset[0];
        EXPECT_EQ(loaded.settings.bindings.keys(c.reverted), c.keys);
        if (std::string(c.text).find("\"T\"") != std::string::npos) {
            EXPECT_EQ(loaded.settings.bindings.keys(DriveAction::Reverse), positions({"T"}));
        }
    }
}

// A file of the first format named keys by what they typed; they are carried over to their
// places on the player's keyboard, once, and the old text is kept.
TEST_F(SettingsFile, OldKeyNamesAreCarriedOverToPositionsOnFirstRead) {
    const std::string old =
        R"({"format": 1, "quality": "low", "keys": {"accelerate": ["up", "z"],
            "left": ["left", "q"], "tilt_left": ["a"], "reverse": ["left shift"]},
            "pad": {"brake": []}})";
    for (bool french : {false, true}) {
        SCOPED_TRACE(french ? "French layout" : "US layout");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::optional<FrenchLayoutInForce> layout;
        if (french) {
            layout.emplace();
        }
        write(old);
        const SettingsLoad loaded = load_settings_file(file);
        EXPECT_EQ(loaded.problem, "");
        EXPECT_TRUE(loaded.reset.empty());
        EXPECT_TRUE(loaded.migrated);
        const ControlBindings& b = loaded.settings.bindings;
        // "z" is the key right of Tab on a French keyboard, bottom left on a US one.
        EXPECT_EQ(b.keys(DriveAction::Accelerate), positions({"Up", french ? "W" : "Z"}));
        EXPECT_EQ(b.keys(DriveAction::Left), positions({"Left", french ? "A" : "Q"}));
        EXPECT_EQ(b.keys(DriveAction::TiltLeft), positions({french ? "Q" : "A"}));
        EXPECT_EQ(b.keys(DriveAction::Reverse), positions({"Left Shift"}));
        EXPECT_TRUE(b.pad(DriveAction::Brake).empty());
        EXPECT_EQ(loaded.settings.quality, "low");
        EXPECT_EQ(loaded.kept_aside, folder / "settings.json.old");
        EXPECT_EQ(read(loaded.kept_aside), old);
        // Rewritten by position: read again, nothing is carried over a second time.
        EXPECT_NE(read(file).find("\"format\": 2"), std::string::npos);
        const SettingsLoad again = load_settings_file(file);
        EXPECT_FALSE(again.migrated);
        EXPECT_EQ(again.settings, loaded.settings);
    }
    // Read at start before the layout is known (as on a US keyboard), then again from the
    // kept file once the French layout is: the keys land where the player has them.
    write(old);
    const SettingsLoad early = load_settings_file(file);
    EXPECT_EQ(early.settings.bindings.keys(DriveAction::Accelerate), positions({"Up", "Z"}));
    {
        const FrenchLayoutInForce french;
        const std::optional<ControlBindings> again = bindings_from_kept_file(early.kept_aside);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->keys(DriveAction::Accelerate), positions({"Up", "W"}));
        EXPECT_EQ(again->keys(DriveAction::TiltLeft), positions({"Q"}));
    }
    EXPECT_FALSE(bindings_from_kept_file(folder / "gone.json"));
    // A file written by hand with no format is of the old kind too.
    write(R"({"keys": {"accelerate": ["i"]}})");
    const SettingsLoad hand = load_settings_file(file);
    EXPECT_TRUE(hand.migrated);
    EXPECT_EQ(hand.settings.bindings.keys(DriveAction::Accelerate), positions({"I"}));
}

// Only text that is no settings object at all is set aside whole.
TEST_F(SettingsFile, TextThatIsNoObjectIsKeptAsideAndReplacedByTheDefaults) {
    write("[1, 2]");
    const SettingsLoad loaded = load_settings_file(file);
    EXPECT_EQ(loaded.problem, "the file must hold one JSON object");
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(loaded.kept_aside, folder / "settings.json.broken");
    EXPECT_EQ(read(loaded.kept_aside), "[1, 2]");
    EXPECT_EQ(read(file), settings_to_json(Settings{}));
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

// A save that reached the file is passed on (the browser copies it to its lasting storage at
// once); one the disk refused, or a run that keeps no settings file, passes nothing on.
TEST_F(SettingsFile, OnlyASaveThatReachedTheFileIsPassedOn) {
    int passed_on = 0;
    GameSettings saved(Settings{}, file);
    saved.set_on_saved([&] { ++passed_on; });
    EXPECT_EQ(saved.save(), "");
    EXPECT_EQ(passed_on, 1);

    // A folder that cannot be made (its name is taken by a file).
    std::ofstream(folder / "plain") << "x";
    GameSettings refused(Settings{}, folder / "plain" / "settings.json");
    refused.set_on_saved([&] { ++passed_on; });
    EXPECT_NE(refused.save(), "");
    GameSettings for_the_run(Settings{}, {});
    for_the_run.set_on_saved([&] { ++passed_on; });
    EXPECT_EQ(for_the_run.save(), "");
    EXPECT_EQ(passed_on, 1);
}

}  // namespace
}  // namespace kb
