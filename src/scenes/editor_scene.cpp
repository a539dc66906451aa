/*
 * Builds the level editor's screen in code: a camera, then a canvas whose one panel holds the
 * board on the left and three blocks of buttons on the right. A single EditorScreen component,
 * sitting on the board image, is the target of every button, so it has to exist before they are
 * made. Palette buttons share one operation and differ by an index, while tools and actions each
 * name their own.
 */
#include "scenes/editor_scene.h"

#include <string>
#include <utility>

#include "editor/editor_screen.h"
#include "editor/level_editor.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"

namespace kb {

namespace {

const Vec4 kToolColor{0.3f, 0.5f, 0.75f, 1.0f};
const Vec4 kGoColor{0.25f, 0.7f, 0.4f, 1.0f};

}  // namespace

void build_editor_scene(Engine& engine) {
    GameObject& camera = engine.create_object("MainCamera");
    camera.add_component<Camera>();
    GameObject& canvas = make_canvas(engine, "Canvas");
    GameObject& panel =
        make_panel(canvas, "EditorPanel", fill_parent(), Vec4(0.1f, 0.12f, 0.15f, 1.0f));
    make_label(panel, "Title", at({0.0f, 1.0f}, {750, -14}, {466, 50}), "Level editor", 40).bold =
        true;

    // The board: the lot from above, on the left of the screen.
    Image& board_image = make_image(panel, "Board", at({0.0f, 0.5f}, {20, 20}, {700, 640}),
                                    Vec4(0.16f, 0.18f, 0.2f, 1.0f));
    // The screen lives on the board's own object, and its board ref points back to that same
    // object. The status label is made afterwards and handed over by ref.
    auto& screen = board_image.game_object().add_component<EditorScreen>();
    screen.board = board_image.game_object().ref();
    Text& status = make_label(panel, "Status", at({0.0f, 0.0f}, {20, 8}, {700, 34}), "", 22);
    screen.status = ref_to(status);

    // The palette: one button a piece.
    const auto& stock = piece_stock();
    // Remembers the first palette button, where the focus starts.
    Button* first = nullptr;
    for (std::size_t i = 0; i < stock.size(); ++i) {
        // Three columns, 158 apart for buttons 150 wide, and rows 62 apart for a height of 54,
        // which leaves gaps of 8. Piece 4 lands in column 1, row 1, at (908, -138). The tools
        // start at -280, so the palette has room for three rows, nine pieces; a fourth row at -262
        // would overlap them.
        const float x = 750.0f + static_cast<float>(i % 3) * 158.0f;
        const float y = -76.0f - static_cast<float>(i / 3) * 62.0f;
        Button& b = make_button(panel, std::string("Pick") + std::to_string(i),
                                at({0.0f, 1.0f}, {x, y}, {150, 54}), stock[i].name, screen, "Pick",
                                static_cast<int>(i));
        // Relies on make_button naming its text child after the button, as in "Pick0Label".
        b.game_object()
            .find_child(b.game_object().name() + "Label")
            ->get_component<Text>()
            ->font_size = 22;
        first = first != nullptr ? first : &b;
    }
    // The editing tools.
    const std::pair<const char*, const char*> tools[] = {{"PickStart", "Start"},
                                                         {"PickBay", "Bay"},
                                                         {"Entry", "Bay entry"},
                                                         {"TurnLeft", "Turn \u21b6"},
                                                         {"TurnRight", "Turn \u21b7"},
                                                         {"Delete", "Delete"},
                                                         {"Undo", "Undo"},
                                                         {"Redo", "Redo"},
                                                         {"Wider", "Wider"},
                                                         {"Narrower", "Narrower"},
                                                         {"Longer", "Longer"},
                                                         {"Shorter", "Shorter"}};
    for (std::size_t i = 0; i < std::size(tools); ++i) {
        const float x = 750.0f + static_cast<float>(i % 3) * 158.0f;
        const float y = -280.0f - static_cast<float>(i / 3) * 62.0f;
        // The first string of each pair is both the object's name and the operation sent to the
        // screen.
        Button& b = make_button(panel, tools[i].first, at({0.0f, 1.0f}, {x, y}, {150, 54}),
                                tools[i].second, screen, tools[i].first);
        b.get_component<Image>()->color = kToolColor;
    }
    const std::pair<const char*, const char*> actions[] = {
        {"TestDrive", "Test drive"}, {"Prove", "Prove"}, {"Save", "Save"}, {"Back", "Back"}};
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        const float x = 750.0f + static_cast<float>(i % 2) * 237.0f;
        // Anchored to the bottom edge, unlike the blocks above, so the second row sits lower, at
        // 20.
        const float y = 88.0f - static_cast<float>(i / 2) * 68.0f;
        Button& b = make_button(panel, actions[i].first, at({0.0f, 0.0f}, {x, y}, {225, 58}),
                                actions[i].second, screen, actions[i].first);
        // Back, the last entry, keeps the default button colour.
        if (i < 3) {
            b.get_component<Image>()->color = kGoColor;
        }
    }
    FocusScope& focus = panel.add_component<FocusScope>();
    // Needs at least one piece in the stock, since only the palette loop sets this pointer.
    focus.first = {first->game_object().ref()};
    // While a piece is chosen the arrow keys move it, not the focus.
    focus.paused = [held = ref_to(screen)] { return held && held->holds_keys(); };
}

}  // namespace kb
