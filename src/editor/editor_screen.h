#pragma once
// The level editor's screen: the lot seen from above on its grid, a palette of pieces and the
// editing buttons. The mouse or a finger places a piece where the board is pressed, picks a
// piece up and drags it; a second finger turns the piece being dragged, as the turn buttons
// and the Q and E keys do. With the keys alone: Tab and the arrows walk the buttons, Return
// picks a piece and P places it in the middle of the lot; while a piece is chosen the arrows
// move it a grid square (Shift: five), Delete removes it, Escape lets it go; N chooses the
// next piece; Ctrl+Z and Ctrl+Y undo and redo. "Test drive" plays the layout at
// once in the gameplay scene; "Save" writes it among the player's own levels.
// "Prove" plans a route a few milliseconds a frame, the screen saying which try it is on;
// while it plans the layout cannot be changed, and Back or Escape stops it. A route found is
// then driven by the autopilot in the gameplay scene, and the editor opens again after.
// A save a full or read-only disk refuses is tried again every couple of seconds until it
// goes through or the layout is changed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/level_editor.h"
#include "editor/own_levels.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_handler.h"
#include "planner/route_planner.h"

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
    // How a proving drive went: the route the autopilot parked with and the drive's game
    // seconds, or (an empty route) why not, and whether a plan with the planner's next, more
    // careful settings may do better.
    struct ProvingDrive {
        std::vector<RoutePoint> route;
        float seconds = 0.0f;
        std::string why;
        bool plan_again = false;
    };
    // Proves layouts: the planner's settings for the car the proving drive is made in, and
    // the drive itself, which takes a found plan through the real physics, calls `done` and
    // opens the editor again. Installed by the program; with no drive, "Prove" says so.
    struct Prover {
        plan::PlanSettings settings;
        std::function<void(Engine& engine, const LevelLayout& layout, const plan::PlanResult& plan,
                           std::function<void(ProvingDrive)> done)>
            drive;
    };
    static Prover& prover();
    // What the editor says when it opens next (how the last proving went).
    static std::string& notice();
    // The planner's try to plan the working layout from when the editor opens next: set when
    // a proving drive did not park, so planning goes on with more careful settings.
    static std::optional<std::size_t>& plan_again_from();
    // What writes the layout's file on "Save" (tests hand in one that fails as a full disk).
    static LevelFileWriter& level_writer();
    // A save the disk refused is tried again this often while the layout stays as it was.
    static constexpr float kResaveSeconds = 2.0f;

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
    // True while a route is being planned: nothing changes the layout meanwhile.
    bool planning() const { return planning_ != nullptr; }

  private:
    enum class Tool { Select, Place, Start, Bay };
    enum class Drag { None, Piece, Start, Bay };
    Vec2 to_lot(Vec2 screen) const;
    void redraw();
    void say(const std::string& words);
    void turn_selected(float degrees);
    void resize_lot(float dx, float dz);
    // Planning, a slice a frame: its start (from the planner's try `first_attempt`), one
    // frame's slice, its end and its stop.
    void start_planning(std::size_t first_attempt);
    void plan_a_slice();
    void planned();
    void stop_planning();
    std::string progress_line() const;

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
    bool proving_ = false;  // a found route is being driven
    std::unique_ptr<plan::PlanJob> planning_;
    std::string planning_why_;  // why it plans (again), shown before its progress
    // A save the disk refused, waiting to be tried again: the revision it was of.
    std::optional<unsigned> resave_revision_;
    float resave_in_ = 0.0f;
    void save_again_when_due();
    float scale_ = 1.0f;  // reference units a metre
};

}  // namespace kb
