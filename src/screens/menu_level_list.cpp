// The menu's level list: 50 level buttons in ten columns, each with a drawn padlock while it
// is locked, a bright frame round the furthest level that is open and the level's best stars;
// the panel's corner shows the stars won of all there are.
#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "front_end/level_lock_mark.h"
#include "front_end/main_menu.h"
#include "level_play/park_stars.h"
#include "levels/level_library.h"
#include "screens/menu_panels.h"

namespace kb {

namespace {

constexpr int kColumns = 10;
constexpr Vec2 kCellSize{96.0f, 80.0f};
constexpr Vec2 kCellPitch{112.0f, 96.0f};

Image& shape(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, Vec4 color) {
    Image& image = make_image(parent, name, at({0.5f, 0.5f}, position, size), color);
    image.raycast_target = false;
    return image;
}

// A padlock of plain shapes over a dark veil: shackle, body and keyhole.
GameObject& make_padlock(GameObject& cell, int level) {
    GameObject& lock = make_element(cell, "Lock" + std::to_string(level), fill_parent());
    shape(lock, "Veil", {0, 0}, kCellSize, Vec4(0.05f, 0.06f, 0.08f, 0.55f));
    const Vec4 steel{0.86f, 0.88f, 0.9f, 1.0f};
    shape(lock, "ShackleLeft", {-10, 14}, {6, 18}, steel);
    shape(lock, "ShackleRight", {10, 14}, {6, 18}, steel);
    shape(lock, "ShackleTop", {0, 22}, {26, 6}, steel);
    shape(lock, "Body", {0, -6}, {34, 26}, Vec4(0.98f, 0.76f, 0.2f, 1.0f));
    shape(lock, "Keyhole", {0, -4}, {6, 12}, Vec4(0.15f, 0.12f, 0.08f, 1.0f));
    return lock;
}

// A level button's best stars, read from the saved progress each time the list opens; empty
// until the level is first finished.
class LevelStarsLabel : public Component {
    KB_COMPONENT(LevelStarsLabel)
  public:
    int level = 0;
    Ref<Text> label;
    void on_enable() override { refresh(); }
    void start() override { refresh(); }

  private:
    void refresh() {
        if (label && engine().has_store()) {
            const int stars = engine().store().read(stars_key(level));
            label->set_text(stars > 0 ? star_text(stars) : std::string());
        }
    }
};

// The stars won over all levels, of the three each level can give.
class StarsTotalLabel : public Component {
    KB_COMPONENT(StarsTotalLabel)
  public:
    Ref<Text> label;
    void on_enable() override { refresh(); }
    void start() override { refresh(); }

  private:
    void refresh() {
        if (!label || !engine().has_store()) {
            return;
        }
        int total = 0;
        for (int level = 1; level <= kLevelCount; ++level) {
            total += std::clamp(engine().store().read(stars_key(level)), 0, 3);
        }
        label->set_text("\u2605 " + std::to_string(total) + " / " +
                        std::to_string(3 * kLevelCount));
    }
};

KB_REGISTER_COMPONENT(LevelStarsLabel) {}
KB_REGISTER_COMPONENT(StarsTotalLabel) {}

}  // namespace

void build_level_list_panel(GameObject& canvas, MainMenu& menu) {
    GameObject& panel =
        make_panel(canvas, "LevelsSelection", fill_parent(), Vec4(0.05f, 0.07f, 0.1f, 0.9f));
    // Where thumbs play the top row sits higher, so that Back, grown to a thumb's height,
    // stays clear of the grid's first row on a short screen.
    const float top = thumb_layout(panel) ? -24.0f : -60.0f;
    make_button(panel, "Back", at({0.0f, 1.0f}, {100, top}, {150, 76}), "Back", menu, "Back");
    make_label(panel, "Title", at({0.5f, 1.0f}, {0, top}, {700, 80}), "Choose a level", 56).bold =
        true;
    Text& total = make_label(panel, "StarsTotal", at({1.0f, 1.0f}, {-150, top}, {260, 60}), "", 34);
    total.color = Vec4(1.0f, 0.82f, 0.2f, 1.0f);
    total.game_object().add_component<StarsTotalLabel>().label = ref_to(total);
    GameObject& grid = make_element(panel, "LevelGrid", at({0.5f, 0.5f}, {0, -40}, {1120, 480}));
    const int rows = (kLevelCount + kColumns - 1) / kColumns;
    std::vector<LevelLockMark*> marks;
    for (int level = 1; level <= kLevelCount; ++level) {
        const int column = (level - 1) % kColumns;
        const int row = (level - 1) / kColumns;
        const Vec2 position{
            (static_cast<float>(column) - 0.5f * (kColumns - 1)) * kCellPitch.x,
            (0.5f * static_cast<float>(rows - 1) - static_cast<float>(row)) * kCellPitch.y};
        const std::string n = std::to_string(level);
        GameObject& cell =
            make_element(grid, "LevelCell" + n, at({0.5f, 0.5f}, position, kCellSize));
        GameObject& frame = make_element(cell, "Current" + n, fill_parent(-7.0f));
        frame.add_component<Image>().color = Vec4(0.35f, 0.95f, 0.45f, 1.0f);
        Button& button = make_button(cell, "Levels" + n, fill_parent(), n, menu, "Levels", level);
        menu.LevelButton.push_back(ref_to(button));
        // Dark on the button's bright face, under its number.
        Text& stars = make_label(cell, "Stars" + n, at({0.5f, 0.0f}, {0, 10}, {90, 22}), "", 19);
        stars.color = Vec4(0.12f, 0.1f, 0.16f, 1.0f);
        auto& best = cell.add_component<LevelStarsLabel>();
        best.level = level;
        best.label = ref_to(stars);
        auto& mark = cell.add_component<LevelLockMark>();
        mark.button = ref_to(button);
        mark.lockIcon = make_padlock(cell, level).ref();
        mark.currentMark = frame.ref();
        marks.push_back(&mark);
    }
    // The list opens on the furthest open level, the one its frame marks.
    panel.add_component<FocusScope>().choose_first = [grid = grid.ref()]() -> GameObject* {
        GameObject* g = grid.get();
        for (int level = kLevelCount; g != nullptr && level >= 1; --level) {
            const std::string n = std::to_string(level);
            GameObject* cell = g->find_child("LevelCell" + n);
            GameObject* frame = cell != nullptr ? cell->find_child("Current" + n) : nullptr;
            if (frame != nullptr && frame->active_self()) {
                return cell->find_child("Levels" + n);
            }
        }
        return nullptr;
    };
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        marks[i]->nextButton = marks[i + 1]->button;
    }
    menu.LevelsSelection = panel.ref();
}

}  // namespace kb
