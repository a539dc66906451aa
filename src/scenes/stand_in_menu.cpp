/*
 * Offers the level files found on disk as buttons and starts the one picked. A press sends the
 * button's number to Play, which stores it and opens the gameplay scene by a delayed call. The
 * wiring goes by operation name, so the strings in the registration, the buttons and the delayed
 * call have to agree.
 */
#include "scenes/stand_in_menu.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "level_play/level_choice.h"
#include "scenes/level_file.h"

namespace kb {

void LevelPicker::awake() {
    engine().time().set_time_scale(1.0f);
}

void LevelPicker::Play(int level) {
    // Stored here because the delayed call carries no level number.
    LevelChoice::CurrentLevel = level;
    invoke("OpenGameplay", 1.0f);
}

void LevelPicker::OpenGameplay() {
    engine().scenes().load(2);
}

KB_REGISTER_COMPONENT(LevelPicker) {
    c.op("Play", &LevelPicker::Play).op("OpenGameplay", &LevelPicker::OpenGameplay);
}

void build_stand_in_menu_scene(Engine& engine) {
    GameObject& root = engine.create_object("LevelPicker");
    auto& picker = root.add_component<LevelPicker>();
    GameObject& canvas = make_canvas(engine, "Canvas");
    GameObject& panel = make_panel(canvas, "MenuPanel");
    make_label(panel, "Title", at({0.5f, 0.85f}, {0, 0}, {900, 100}), "kerbside", 72).bold = true;
    make_label(panel, "Hint", at({0.5f, 0.72f}, {0, 0}, {900, 60}), "Choose a level", 36);
    std::vector<int> levels;
    for (int level = 1; level <= 50; ++level) {
        if (std::filesystem::exists(level_file_path(level))) {
            levels.push_back(level);
        }
    }
    // Rows of up to five, centred.
    const int columns = std::min<int>(5, static_cast<int>(levels.size()));
    // Placed by index in the list, so a missing level leaves no hole. With seven levels, the last
    // gets column 1, row 1: x = (1 - 2) * 190 = -190, y = -120.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int column = static_cast<int>(i) % 5;
        const int row = static_cast<int>(i) / 5;
        const float x =
            (static_cast<float>(column) - 0.5f * static_cast<float>(columns - 1)) * 190.0f;
        make_button(panel, "Play" + std::to_string(levels[i]),
                    at({0.5f, 0.55f}, {x, -row * 120.0f}, {160, 96}), std::to_string(levels[i]),
                    picker, "Play", levels[i]);
    }
}

}  // namespace kb
