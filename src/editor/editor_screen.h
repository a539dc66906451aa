#pragma once
// The level editor's screen: the lot seen from above on its grid, a palette of pieces and the
// editing buttons. The mouse or a finger places a piece where the board is pressed, picks a
// piece up and drags it; a second finger turns the piece being dragged, as the turn buttons
// and the Q and E keys do. With the keys alone: Tab and the arrows walk the buttons, Return
// picks a piece and P places it in the middle of the lot; while a piece is chosen the arrows
// move it a grid square (Shift: five), Delete removes it, Escape lets it go; N chooses the
// next piece; Ctrl+Z and Ctrl+Y undo and redo. "Test drive" plays the layout at
// once in the gameplay scene; "Save" writes it among the player's own levels.
#include <functional>
#include <optional>
#include <string>

#include "editor/level_editor.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_handler.h"

namespace kb {

class Engine;
class GameObject;
class RectTransform;
class Text;

class EditorScreen : public Component, public PointerHandler {
    KB_COMPONENT(EditorScreen)
  public:
    // The layout being edited, kept across scene loads so that a test drive comes back to it.
    static std::optional<LevelLayout>& working_layout();
    // Proves a layout: plans a route and drives it with the autopilot through the real
    // physics, then calls `done` with the route and the drive's game seconds (an empty route
    // and the reason when it could not). Installed by the program; absent, "Prove" says so.
    using Prover = std::function<void(
        Engine& engine, const LevelLayout& layout,
        std::function<void(std::vector<RoutePoint> route, float seconds, std::string why)> done)>;
    static Prover& prover();
    // What the editor says when it opens next (how the last proving went).
    static std::string& notice();

    Ref<GameObject> board;  // the element the plan is drawn in
    Ref<Text> status;

    void awake() override;
    void update() override;

    // The buttons' operations.
    void Pick(int stock);  // the next press on the board places this piece
    void PickStart();      // the next press moves the car's start
    void PickBay();        // the next press moves the finish bay
    void TurnLeft();
    void TurnRight();
    void Delete();
    void Undo();
    void Redo();
    void Entry();  // the bay's way in: end, left side, right side
    void Wider();
    void Narrower();
    void Longer();
    void Shorter();
    void TestDrive();
    void Prove();
    void Save();
    void Back();

    void on_pointer_down(const PointerEvent& event) override;
    void on_drag(const PointerEvent& event) override;
    void on_pointer_up(const PointerEvent& event) override;

    LevelEditor& editor() { return *editor_; }
    std::optional<std::size_t> selected() const { return selected_; }
    // True while a piece is chosen: the arrow keys move it instead of the buttons' focus.
    bool holds_keys() const;

  private:
    enum class Tool { Select, Place, Start, Bay };
    enum class Drag { None, Piece, Start, Bay };
    Vec2 to_lot(Vec2 screen) const;
    void redraw();
    void say(const std::string& words);
    void turn_selected(float degrees);
    void resize_lot(float dx, float dz);

    std::optional<LevelEditor> editor_;
    Tool tool_ = Tool::Select;
    std::size_t stock_ = 0;
    std::optional<std::size_t> selected_;
    Drag drag_ = Drag::None;
    bool drag_moved_ = false;
    int drag_pointer_ = 0;  // the finger (or the mouse) that holds what is dragged
    Vec2 grab_offset_{0.0f};
    float twist_start_ = 0.0f;  // the angle between two fingers when the second came down
    float twist_done_ = 0.0f;   // how much of the twist has turned the piece
    bool twisting_ = false;
    unsigned drawn_revision_ = ~0u;
    std::optional<std::size_t> drawn_selected_;
    bool proving_ = false;
    float scale_ = 1.0f;  // reference units a metre
};

}  // namespace kb
