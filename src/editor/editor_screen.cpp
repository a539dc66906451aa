/*
 * Draws a level layout as a flat plan of rectangles and turns presses, keys and button calls into
 * edits of it. Edits go through editor_, which may refuse them with a reason; update redraws the
 * whole plan when the editor's revision or the selection differs from what was drawn, so handlers
 * need not draw. Proving plans a route in slices, one each frame, then hands it to a drive whose
 * outcome comes back through static values. Those values outlive the screen, and awake picks them
 * up when the editor opens again.
 */
#include "editor/editor_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/own_level_play.h"
#include "editor/own_levels.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/browser_save_sync.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"

namespace kb {

namespace {

constexpr int kMenuScene = 1;
constexpr float kPi = 3.14159265f;

const Vec4 kAsphalt{0.3f, 0.32f, 0.34f, 1.0f};
const Vec4 kGridFine{0.36f, 0.38f, 0.4f, 1.0f};
const Vec4 kGridMajor{0.44f, 0.46f, 0.5f, 1.0f};
const Vec4 kBayLine{0.96f, 0.96f, 0.92f, 1.0f};
const Vec4 kEntryMark{0.3f, 0.9f, 0.45f, 1.0f};
const Vec4 kStartCar{0.25f, 0.55f, 0.95f, 1.0f};
const Vec4 kChosen{1.0f, 0.85f, 0.2f, 1.0f};

Vec4 piece_color(const LevelPiece& piece) {
    switch (piece.kind) {
        case PieceKind::Cone:
            return {1.0f, 0.45f, 0.1f, 1.0f};
        case PieceKind::Barrel:
            return {0.75f, 0.2f, 0.15f, 1.0f};
        case PieceKind::Wall:
            return {0.7f, 0.7f, 0.68f, 1.0f};
        case PieceKind::Kerb:
            return {0.88f, 0.86f, 0.8f, 1.0f};
        case PieceKind::ParkedCar:
            return {0.55f, 0.6f, 0.68f, 1.0f};
        // Any kind without a colour of its own is drawn grey.
        default:
            return {0.5f, 0.5f, 0.5f, 1.0f};
    }
}

// A drawn rectangle of the plan: `center` and `size` in metres on the lot, turned by `yaw`.
Image& plan_rect(GameObject& parent, const std::string& name, float scale, Vec2 center, Vec2 size,
                 float yaw, Vec4 color) {
    // Neither side gets thinner than one unit: a 0.03 m grid line at 17 units a metre would be
    // 0.51 wide and is drawn as 1.
    Image& image = make_image(
        parent, name, at({0.5f, 0.5f}, center * scale, glm::max(size * scale, Vec2(1.0f))), color);
    // Presses must reach the board, not the rectangles drawn on it.
    image.raycast_target = false;
    // The lot's turns are clockwise seen from above, the screen's counter-clockwise.
    image.game_object().get_component<RectTransform>()->set_rotation_degrees(-yaw);
    return image;
}

// The direction from the first finger to the second, in -180 to 180 degrees. It needs two touches,
// which the caller checks, and it jumps at half a turn, which the caller folds away.
float touch_angle(const Input& input) {
    const Vec2 d = input.touch(1).position - input.touch(0).position;
    return std::atan2(d.y, d.x) * 180.0f / kPi;
}

const char* entry_name(BayEntry e) {
    return e == BayEntry::End    ? "the end"
           : e == BayEntry::Left ? "the left side"
                                 : "the right side";
}

}  // namespace

// The layout being worked on, kept for the whole run. It carries edits across a test drive, a
// proving drive or a visit to the menu; empty means that nothing has been edited yet.
std::optional<LevelLayout>& EditorScreen::working_layout() {
    static std::optional<LevelLayout> layout;
    return layout;
}

// Words left for the next time the editor opens; awake shows them once and clears them.
std::string& EditorScreen::notice() {
    static std::string words;
    return words;
}

// While a piece is chosen the arrow keys move it, so they are taken.
bool EditorScreen::holds_keys() const {
    return selected_.has_value();
}

// The drive function and planning settings that proving uses. start_planning refuses while drive
// is empty.
EditorScreen::Prover& EditorScreen::prover() {
    static Prover p;
    return p;
}

// Handed out by reference, so the writer that Save uses can be replaced; it begins as
// write_level_file_bytes.
LevelFileWriter& EditorScreen::level_writer() {
    static LevelFileWriter write = write_level_file_bytes;
    return write;
}

// The planning try to go on from, set when a proving drive failed to park. Empty means that no
// planning starts by itself.
std::optional<std::size_t>& EditorScreen::plan_again_from() {
    static std::optional<std::size_t> attempt;
    return attempt;
}

// Takes up the working layout if there is one, else begins a new one. The notice is needed up to
// the end, first as the status line and then as the reason shown while planning again, so it is
// cleared last.
void EditorScreen::awake() {
    if (working_layout()) {
        editor_.emplace(*working_layout());
    } else {
        // Without a saved-progress file there is no levels folder to look through, and this id is
        // used as it is.
        std::string id = "lot-1";
        if (engine().has_store() && !engine().store().file().empty()) {
            id = free_own_level_id(
                list_own_levels(own_levels_dir(engine().store().file().parent_path())));
        }
        editor_.emplace(id);
    }
    say(notice().empty() ? "Pick a piece, then press the lot to place it. Drag a piece to move it."
                         : notice());
    if (const std::optional<std::size_t> again = plan_again_from()) {
        // Taken once: left set, it would start planning at every later opening.
        plan_again_from().reset();
        // This must come before start_planning, whose first progress line already puts these words
        // in front.
        planning_why_ = notice();
        start_planning(*again);
    }
    notice().clear();
}

// Undoes the scaling of plan_rect: at 17 units a metre, a press 85 units right of the board's
// centre is x = 5 m. scale_ is the one the last redraw chose.
Vec2 EditorScreen::to_lot(Vec2 screen) const {
    const RectTransform* rect = game_object().get_component<RectTransform>();
    // The plan is drawn about the board's centre, wherever its pivot is.
    const Vec2 local =
        rect != nullptr ? rect->screen_to_local(screen) - rect->rect().center() : Vec2(0.0f);
    return local / scale_;
}

void EditorScreen::say(const std::string& words) {
    if (status) {
        status->set_text(words);
    }
}

// Builds the plan anew from the layout. What is being drawn is noted first, so update sees no
// difference afterwards, and the layout is copied to working_layout, so each drawn edit survives
// leaving the scene.
void EditorScreen::redraw() {
    drawn_revision_ = editor_->revision();
    drawn_selected_ = selected_;
    working_layout() = editor_->layout();
    GameObject& self = game_object();
    if (GameObject* old = self.find_child("Plan")) {
        engine().destroy(*old);
        // Renamed so that a later search for "Plan" finds the new one, not the one being
        // destroyed.
        old->set_name("PlanGone");
    }
    const LevelLayout& l = editor_->layout();
    const RectTransform* rect = self.get_component<RectTransform>();
    const Vec2 room = rect != nullptr ? rect->rect().size : Vec2(700.0f);
    // One scale serves both directions, so shapes keep their proportions, with 10 units of margin
    // on each side. Room of 700 by 700 and a lot of 20 by 40 m give the smaller of 34 and 17.
    scale_ = std::min((room.x - 20.0f) / l.lot.size.x, (room.y - 20.0f) / l.lot.size.z);
    GameObject& plan = make_element(self, "Plan", fill_parent());
    const Vec2 lot(l.lot.size.x, l.lot.size.z);
    plan_rect(plan, "Lot", scale_, Vec2(0.0f), lot, 0.0f, kAsphalt);
    // The grid: a line every 0.5 m where they stand far enough apart to see, bolder every 5 m.
    const float step = scale_ * kEditorGrid >= 6.0f ? kEditorGrid : 1.0f;
    const int across = static_cast<int>(std::round(lot.x / step));
    const int along = static_cast<int>(std::round(lot.y / step));
    // Starting at 1 and stopping short of the count leaves out the lot's own edges: 20 m in half
    // metres gives 39 lines.
    for (int i = 1; i < across; ++i) {
        const float x = -0.5f * lot.x + static_cast<float>(i) * step;
        // Bold lines are counted from the middle of the lot: on a 20 m lot they fall at -5, 0 and
        // 5.
        const bool major = std::fmod(std::fabs(x), 5.0f) < 0.01f;
        plan_rect(plan, "GridX", scale_, Vec2(x, 0.0f), Vec2(major ? 0.08f : 0.03f, lot.y), 0.0f,
                  major ? kGridMajor : kGridFine);
    }
    for (int i = 1; i < along; ++i) {
        const float z = -0.5f * lot.y + static_cast<float>(i) * step;
        const bool major = std::fmod(std::fabs(z), 5.0f) < 0.01f;
        plan_rect(plan, "GridZ", scale_, Vec2(0.0f, z), Vec2(lot.x, major ? 0.08f : 0.03f), 0.0f,
                  major ? kGridMajor : kGridFine);
    }
    // The finish bay: its four lines, and a green bar on the side the car comes in by.
    const LevelZone& bay = l.finish.zone;
    const Vec2 bc(bay.position.x, bay.position.z);
    const Vec2 bh(0.5f * bay.size.x, 0.5f * bay.size.z);
    const float by = bay.yaw * kPi / 180.0f;
    // Turns a point of the bay's own frame into lot metres. At a yaw of 90 the local point (0, 1)
    // lands at (1, 0) from the bay's centre.
    const auto bay_point = [&](Vec2 local) {
        // Positive yaw turns +z toward +x.
        return bc + Vec2(local.x * std::cos(by) + local.y * std::sin(by),
                         -local.x * std::sin(by) + local.y * std::cos(by));
    };
    const float line = 0.15f;
    struct Side {
        Vec2 at;
        Vec2 size;
        bool entry;
    };
    // In the bay's own frame End is the -z side, Left is -x and Right is +x. The +z side is never
    // the way in.
    const Side sides[] = {
        {Vec2(0.0f, -bh.y), Vec2(2.0f * bh.x, line), l.finish.entry == BayEntry::End},
        {Vec2(0.0f, bh.y), Vec2(2.0f * bh.x, line), false},
        {Vec2(-bh.x, 0.0f), Vec2(line, 2.0f * bh.y), l.finish.entry == BayEntry::Left},
        {Vec2(bh.x, 0.0f), Vec2(line, 2.0f * bh.y), l.finish.entry == BayEntry::Right}};
    for (const Side& s : sides) {
        plan_rect(plan, s.entry ? "BayEntry" : "BayLine", scale_, bay_point(s.at),
                  s.size + (s.entry ? Vec2(0.1f) : Vec2(0.0f)), bay.yaw,
                  s.entry ? kEntryMark : kBayLine);
    }
    // The pieces, the chosen one ringed.
    for (std::size_t i = 0; i < l.pieces.size(); ++i) {
        const LevelPiece& p = l.pieces[i];
        const Vec2 c(p.position.x, p.position.z);
        const Vec2 size(p.size.x, p.size.z);
        // With nothing chosen this is false for every index. The ring goes in before its piece,
        // which covers the middle and leaves a quarter metre showing on each side.
        if (selected_ == i) {
            plan_rect(plan, "Chosen", scale_, c, size + Vec2(0.5f), p.yaw, kChosen);
        }
        plan_rect(plan, "Piece" + std::to_string(i), scale_, c, size, p.yaw, piece_color(p));
        if (p.kind == PieceKind::ParkedCar) {
            // A darker windscreen at its front, so its heading shows.
            const float y = p.yaw * kPi / 180.0f;
            // Yaw 0 faces +z: a 4.5 m car has its windscreen 0.99 m ahead of its centre.
            const Vec2 front = c + 0.22f * size.y * Vec2(std::sin(y), std::cos(y));
            plan_rect(plan, "Glass", scale_, front, Vec2(size.x * 0.8f, size.y * 0.18f), p.yaw,
                      Vec4(0.2f, 0.25f, 0.32f, 1.0f));
        }
    }
    // The car's start, with a nose at its front.
    const Vec2 sc(l.start_position.x, l.start_position.z);
    const float sy = l.start_rotation.y;
    // Drawn at the size of the largest car, so the plan shows the most room a start can need.
    plan_rect(plan, "StartCar", scale_, sc, Vec2(kLargestCarWidth, kLargestCarLength), sy,
              kStartCar);
    const float r = sy * kPi / 180.0f;
    plan_rect(plan, "StartNose", scale_, sc + 1.6f * Vec2(std::sin(r), std::cos(r)),
              Vec2(1.2f, 0.8f), sy, Vec4(0.85f, 0.92f, 1.0f, 1.0f));
}

// Runs one frame of the editor. Planning takes the whole frame when it is on; otherwise keys and
// the two-finger turn come first, then a due save, then the check of the selection, and the redraw
// last, so that it shows all of the frame's changes at once.
void EditorScreen::update() {
    if (!editor_) {
        return;
    }
    if (planning_) {
        // start_planning drops the selection, so the ring round the piece has to go even though
        // nothing can be edited now.
        if (drawn_revision_ != editor_->revision() || drawn_selected_ != selected_) {
            redraw();
        }
        plan_a_slice();
        return;
    }
    const Input* input = engine().system<Input>();
    if (input != nullptr) {
        const bool ctrl = input->key("left ctrl") || input->key("right ctrl");
        const bool shift = input->key("left shift") || input->key("right shift");
        if (ctrl && input->key_down("z")) {
            // The keys form one chain, so a frame acts on one command at most; Ctrl+Shift+Z
            // redoes, as Ctrl+Y does.
            shift ? Redo() : Undo();
        } else if (ctrl && input->key_down("y")) {
            Redo();
        } else if (input->key_down("q")) {
            TurnLeft();
        } else if (input->key_down("e")) {
            TurnRight();
        } else if (input->key_down("delete") || input->key_down("backspace")) {
            Delete();
        } else if (input->key_down("n") && !editor_->layout().pieces.empty()) {
            // Walks the pieces, so a keyboard alone can choose any of them.
            const std::size_t count = editor_->layout().pieces.size();
            // With three pieces the choice goes 0, 1, 2 and back to 0. The check for an empty
            // layout above keeps the remainder from dividing by zero.
            selected_ = selected_ ? (*selected_ + 1) % count : 0;
        } else if (input->key_down("p") && tool_ == Tool::Place) {
            // The keyboard's way to place: in the middle of the lot, then arrows move it.
            if (editor_->place(stock_, 0.0f, 0.0f)) {
                // Relies on place adding the new piece at the end of the list.
                selected_ = editor_->layout().pieces.size() - 1;
                say(std::string(piece_stock()[stock_].name) +
                    " placed. Arrows move it, Q and E turn it, Escape lets it go.");
            } else {
                say(editor_->last_refusal());
            }
            // The tool is used up even when the piece was refused; another try needs another Pick.
            tool_ = Tool::Select;
        } else if (input->key_down("escape") || input->back_pressed()) {
            // Escape first lets go of the chosen piece, then leaves.
            if (selected_) {
                selected_.reset();
            } else {
                Back();
                // Back has asked for another scene, so nothing more is done with this frame.
                return;
            }
        }
        if (selected_ && !ctrl) {
            Vec2 step(0.0f);
            step.x += input->key_down("right") ? 1.0f : 0.0f;
            step.x -= input->key_down("left") ? 1.0f : 0.0f;
            step.y += input->key_down("up") ? 1.0f : 0.0f;
            step.y -= input->key_down("down") ? 1.0f : 0.0f;
            // Opposite arrows pressed together cancel out and make no move.
            if (step != Vec2(0.0f)) {
                const Vec3 at = editor_->layout().pieces[*selected_].position;
                // One grid step, or five with Shift: 0.5 m or 2.5 m.
                const float by = shift ? 5.0f * kEditorGrid : kEditorGrid;
                if (!editor_->move(*selected_, at.x + step.x * by, at.z + step.y * by)) {
                    say(editor_->last_refusal());
                }
            }
        }
        // A second finger on the screen while a piece is held turns it, a step at a time.
        if (drag_ == Drag::Piece && input->touch_count() >= 2) {
            const float angle = touch_angle(*input);
            // The first frame with two fingers only sets the angle to measure from, so the piece
            // does not jump to the fingers' own angle.
            if (!twisting_) {
                twisting_ = true;
                twist_start_ = angle;
                twist_done_ = 0.0f;
            }
            float twist = angle - twist_start_;
            // Crossing half a turn must not look like a whole one: from 170 to -170 the plain
            // difference is -340, and the remainder makes it 20.
            twist = std::remainder(twist, 360.0f);
            // Fingers turning counter-clockwise on the screen turn the piece the same way.
            while (twist - twist_done_ >= kEditorTurnStep) {
                twist_done_ += kEditorTurnStep;
                turn_selected(-kEditorTurnStep);
            }
            while (twist - twist_done_ <= -kEditorTurnStep) {
                twist_done_ -= kEditorTurnStep;
                turn_selected(kEditorTurnStep);
            }
        } else {
            twisting_ = false;
        }
    }
    save_again_when_due();
    // An undo can shorten the list of pieces, so an index past its end is dropped before redraw
    // and the next frame's keys use it.
    if (selected_ && *selected_ >= editor_->layout().pieces.size()) {
        selected_.reset();
    }
    if (drawn_revision_ != editor_->revision() || drawn_selected_ != selected_) {
        redraw();
    }
}

// What a press does depends on the tool. Place, Start and Bay act at the pressed point, go back to
// Select and leave the thing held, so the same press can drag it on; Select looks for something
// under the pointer. One pointer at a time holds something, and drag_pointer_ names it.
void EditorScreen::on_pointer_down(const PointerEvent& event) {
    if (planning()) {
        drag_ = Drag::None;
        return;
    }
    // A second finger while something is held turns it (in update); it picks nothing.
    if (drag_ != Drag::None && event.pointer_id != drag_pointer_) {
        return;
    }
    const Vec2 p = to_lot(event.position);
    drag_moved_ = false;
    drag_pointer_ = event.pointer_id;
    switch (tool_) {
        case Tool::Place:
            if (editor_->place(stock_, p.x, p.y)) {
                selected_ = editor_->layout().pieces.size() - 1;
                drag_ = Drag::Piece;
                // The piece was placed centred on the press, so there is no distance to keep.
                grab_offset_ = Vec2(0.0f);
                say(std::string(piece_stock()[stock_].name) +
                    " placed. Drag it, or turn it with Q and E.");
            } else {
                say(editor_->last_refusal());
            }
            tool_ = Tool::Select;
            return;
        case Tool::Start:
            if (!editor_->set_start(p.x, p.y, editor_->layout().start_rotation.y)) {
                say(editor_->last_refusal());
            }
            drag_ = Drag::Start;
            tool_ = Tool::Select;
            return;
        case Tool::Bay: {
            const FinishBay& bay = editor_->layout().finish;
            if (!editor_->set_finish(p.x, p.y, bay.zone.yaw, bay.entry)) {
                say(editor_->last_refusal());
            }
            drag_ = Drag::Bay;
            tool_ = Tool::Select;
            return;
        }
        case Tool::Select:
            break;
    }
    const LevelLayout& l = editor_->layout();
    // Pieces come before the start and the bay, so a piece lying over either can still be picked.
    if (const auto hit = editor_->piece_at(p.x, p.y)) {
        selected_ = hit;
        drag_ = Drag::Piece;
        const Vec3& at = l.pieces[*hit].position;
        // Keeps the piece from jumping to centre itself under the finger: a piece at (4, 2)
        // pressed at (3.5, 2) gives (0.5, 0), which on_drag adds to every later position.
        grab_offset_ = Vec2(at.x, at.z) - p;
        return;
    }
    const Vec2 start(l.start_position.x, l.start_position.z);
    const Vec2 bay(l.finish.zone.position.x, l.finish.zone.position.z);
    // The start and the bay are caught within 2 m of their centres, the start first. Choosing
    // either lets go of the piece, so that the turn buttons no longer act on it.
    if (glm::length(p - start) < 2.0f) {
        drag_ = Drag::Start;
        grab_offset_ = start - p;
        selected_.reset();
    } else if (glm::length(p - bay) < 2.0f) {
        drag_ = Drag::Bay;
        grab_offset_ = bay - p;
        selected_.reset();
    } else {
        drag_ = Drag::None;
        selected_.reset();
    }
}

// Moves whatever on_pointer_down took hold of; other pointers are ignored. A refused move leaves
// the drag on, so the next position is tried again.
void EditorScreen::on_drag(const PointerEvent& event) {
    if (planning() || event.pointer_id != drag_pointer_) {
        return;
    }
    const Vec2 p = to_lot(event.position) + grab_offset_;
    const LevelLayout& l = editor_->layout();
    bool ok = true;
    switch (drag_) {
        case Drag::Piece:
            // While two fingers turn the piece it stays where it is; otherwise the first finger's
            // share of the twist would also drag it.
            if (selected_ && !twisting_) {
                ok = editor_->move(*selected_, p.x, p.y, drag_moved_);
            }
            break;
        case Drag::Start:
            ok = editor_->set_start(p.x, p.y, l.start_rotation.y, drag_moved_);
            break;
        case Drag::Bay:
            ok = editor_->set_finish(p.x, p.y, l.finish.zone.yaw, l.finish.entry, drag_moved_);
            break;
        case Drag::None:
            return;
    }
    // The editor gets false with the first movement after a press and true with those that follow,
    // which lets it tell a new drag from one going on.
    drag_moved_ = true;
    if (!ok) {
        say(editor_->last_refusal());
    }
}

void EditorScreen::on_pointer_up(const PointerEvent& event) {
    // Lifting the second finger does not let go of what the first one holds; update then ends the
    // twist when it counts fewer than two touches.
    if (event.pointer_id != drag_pointer_) {
        return;
    }
    drag_ = Drag::None;
    twisting_ = false;
}

// Serves the buttons, the Q and E keys and the two-finger twist. The chosen piece is turned first,
// else a bay that is being held, else the car's start.
void EditorScreen::turn_selected(float degrees) {
    if (planning()) {
        return;
    }
    bool ok = true;
    const LevelLayout& l = editor_->layout();
    if (selected_) {
        ok = editor_->turn(*selected_, degrees);
        if (ok) {
            char line[64];
            std::snprintf(line, sizeof line, "Turned to %.0f\u00b0.",
                          static_cast<double>(editor_->layout().pieces[*selected_].yaw));
            say(line);
        }
    } else if (drag_ == Drag::Bay) {
        ok = editor_->set_finish(l.finish.zone.position.x, l.finish.zone.position.z,
                                 l.finish.zone.yaw + degrees, l.finish.entry);
    } else {
        // With nothing chosen, the turn buttons turn the car's start.
        ok = editor_->set_start(l.start_position.x, l.start_position.z,
                                l.start_rotation.y + degrees);
    }
    if (!ok) {
        say(editor_->last_refusal());
    }
}

// Only readies the piece: it enters the lot at the next press or with P. A number outside the
// stock is ignored and leaves the tool as it was.
void EditorScreen::Pick(int stock) {
    if (planning()) {
        return;
    }
    if (stock < 0 || static_cast<std::size_t>(stock) >= piece_stock().size()) {
        return;
    }
    stock_ = static_cast<std::size_t>(stock);
    tool_ = Tool::Place;
    say(std::string("Press the lot where the ") + piece_stock()[stock_].name +
        " goes (or P for the middle).");
}

void EditorScreen::PickStart() {
    if (planning()) {
        return;
    }
    tool_ = Tool::Start;
    // With no piece chosen, turn_selected falls through to the start, which is what the words
    // below promise.
    selected_.reset();
    say("Press the lot where the car starts; the turn buttons turn it.");
}

void EditorScreen::PickBay() {
    if (planning()) {
        return;
    }
    tool_ = Tool::Bay;
    selected_.reset();
    say("Press the lot where the finish bay goes.");
}

void EditorScreen::TurnLeft() {
    turn_selected(-kEditorTurnStep);
}

void EditorScreen::TurnRight() {
    turn_selected(kEditorTurnStep);
}

void EditorScreen::Delete() {
    if (planning()) {
        return;
    }
    // The selection goes only when the removal succeeded, so a refused one leaves the piece
    // chosen.
    if (selected_ && editor_->remove(*selected_)) {
        selected_.reset();
        say("Piece removed.");
    }
}

void EditorScreen::Undo() {
    if (planning()) {
        return;
    }
    // The selection is left alone here; update drops it if its index no longer exists.
    say(editor_->undo() ? "Undone." : "Nothing to undo.");
}

void EditorScreen::Redo() {
    if (planning()) {
        return;
    }
    say(editor_->redo() ? "Redone." : "Nothing to redo.");
}

// Steps through the sides in a ring, End to Left to Right and back to End, keeping the bay's place
// and turn.
void EditorScreen::Entry() {
    if (planning()) {
        return;
    }
    const FinishBay& bay = editor_->layout().finish;
    const BayEntry next = bay.entry == BayEntry::End    ? BayEntry::Left
                          : bay.entry == BayEntry::Left ? BayEntry::Right
                                                        : BayEntry::End;
    if (editor_->set_finish(bay.zone.position.x, bay.zone.position.z, bay.zone.yaw, next)) {
        say(std::string("The car comes into the bay by ") + entry_name(next) + ".");
    } else {
        say(editor_->last_refusal());
    }
}

// Grows or shrinks the lot by the given metres: Wider turns 20 by 40 into 22 by 40. The size in
// the message is read back from the editor after the change.
void EditorScreen::resize_lot(float dx, float dz) {
    if (planning()) {
        return;
    }
    const Vec3& size = editor_->layout().lot.size;
    if (editor_->set_lot_size(size.x + dx, size.z + dz)) {
        char line[80];
        std::snprintf(line, sizeof line, "The lot is %.1f x %.1f m.", editor_->layout().lot.size.x,
                      editor_->layout().lot.size.z);
        say(line);
    } else {
        say(editor_->last_refusal());
    }
}

void EditorScreen::Wider() {
    resize_lot(2.0f, 0.0f);
}
void EditorScreen::Narrower() {
    resize_lot(-2.0f, 0.0f);
}
void EditorScreen::Longer() {
    resize_lot(0.0f, 2.0f);
}
void EditorScreen::Shorter() {
    resize_lot(0.0f, -2.0f);
}

void EditorScreen::TestDrive() {
    if (planning()) {
        return;
    }
    // Faults are shown one at a time: only the first is named, and the next appears at the
    // following try.
    const std::vector<std::string> faults = own_level_faults(editor_->layout(), false);
    if (!faults.empty()) {
        say("Not yet: " + faults.front());
        return;
    }
    // Stored before the scene is left, so the editor opens on this layout again.
    working_layout() = editor_->layout();
    play_own_level(engine(), editor_->layout());
}

// Starts a fresh proof from the first try. It does nothing while planning or the drive after it is
// on, and a layout with faults is not planned at all.
void EditorScreen::Prove() {
    if (proving_ || planning_) {
        return;
    }
    const std::vector<std::string> faults = own_level_faults(editor_->layout(), false);
    if (!faults.empty()) {
        say("Not yet: " + faults.front());
        return;
    }
    planning_why_.clear();
    start_planning(0);
}

// Shared by Prove, which starts at try 0, and by awake, which goes on after a failed drive. The
// settings are a copy, so the changed first try does not stay in prover().
void EditorScreen::start_planning(std::size_t first_attempt) {
    if (!prover().drive) {
        say("Proving is not available in this build.");
        return;
    }
    working_layout() = editor_->layout();
    plan::PlanSettings settings = prover().settings;
    settings.first_attempt = first_attempt;
    planning_ = std::make_unique<plan::PlanJob>(editor_->layout(), settings);
    selected_.reset();
    drag_ = Drag::None;
    tool_ = Tool::Select;
    // The job has to exist by now, because progress_line reads its counts from it.
    say(progress_line());
}

std::string EditorScreen::progress_line() const {
    char line[128];
    const std::size_t tries = planning_->attempts();
    // Tries count from 0 inside and from 1 on screen; the limit keeps a finished job of 4 tries
    // from reading "try 5 of 4".
    const std::size_t on = std::min(planning_->attempt() + 1, tries);
    if (planning_->attempt_steps() > 0) {
        std::snprintf(line, sizeof line,
                      "Planning\u2026 try %zu of %zu, %d steps searched. Back stops it.", on, tries,
                      planning_->attempt_steps());
    } else {
        std::snprintf(line, sizeof line, "Planning\u2026 try %zu of %zu. Back stops it.", on,
                      tries);
    }
    return planning_why_.empty() ? std::string(line) : planning_why_ + " " + line;
}

void EditorScreen::plan_a_slice() {
    const Input* input = engine().system<Input>();
    // update returns before its own key handling while planning, so the keys that stop it are read
    // here.
    if (input != nullptr && (input->key_down("escape") || input->back_pressed())) {
        stop_planning();
        return;
    }
    // One frame's share: the job stops at the first piece of its work that ends past it.
    if (planning_->work_for(plan::kFramePlanBudget)) {
        // planned drops the job, so the progress line may be asked for only in the other case.
        planned();
    } else {
        say(progress_line());
    }
}

// Ends the job without a result. The reason for planning again is cleared too, or the next run
// would show it in front of its progress.
void EditorScreen::stop_planning() {
    planning_->cancel();
    planning_.reset();
    planning_why_.clear();
    say("Planning stopped. The layout is not proven.");
    log_info("Layout " + editor_->layout().id + ": planning stopped");
}

void EditorScreen::planned() {
    // The result is copied out before the job that holds it is dropped.
    const plan::PlanResult plan = planning_->result();
    planning_.reset();
    planning_why_.clear();
    const LevelLayout layout = editor_->layout();
    if (!plan.found) {
        const std::string words = "Not proven: no route: " + plan.reason;
        say(words);
        log_info("Layout " + layout.id + ": " + words);
        return;
    }
    // From here on Prove ignores presses, as the drive is under way.
    proving_ = true;
    say("Route found: driving it.");
    working_layout() = layout;
    const std::size_t tries = prover().settings.attempts.size();
    // The callback captures plain numbers and not this screen, which may be gone when the drive
    // ends; it reaches everything else through the static values.
    prover().drive(engine(), layout, plan, [tried = plan.attempt, tries](ProvingDrive drive) {
        // The editor scene may have been left and opened again: the proof goes to the
        // working layout, and is taken only if nothing changed since.
        std::optional<LevelLayout>& working = working_layout();
        if (!working) {
            return;
        }
        // The proof is tried on a separate editor, and the working layout is replaced only once
        // that editor has accepted it.
        LevelEditor proved(*working);
        if (!drive.route.empty() &&
            proved.accept_proof(proved.revision(), std::move(drive.route), drive.seconds)) {
            working = proved.layout();
            // The par is cut to whole seconds: 31.8 reads as 31.
            notice() = "Proven: par " + std::to_string(static_cast<int>(working->par_s)) +
                       " s. Save it to play it from My levels.";
        } else if (drive.route.empty() && drive.plan_again && tried + 1 < tries) {
            // The editor opens planning again, with the next, more careful settings.
            plan_again_from() = tried + 1;
            notice() = "The drive of try " + std::to_string(tried + 1) + " did not park.";
        } else {
            notice() = "Not proven: " + drive.why;
        }
        log_info("Layout " + working->id + ": " + notice());
    });
}

// Serves both the player's button and save_again_when_due. A refusal by the disk sets up the
// repeat; every other outcome leaves it off.
void EditorScreen::Save() {
    if (planning()) {
        return;
    }
    // Cleared first, so that a repeat stays due only if this very save is refused by the disk
    // again.
    resave_revision_.reset();
    if (!engine().has_store() || engine().store().file().empty()) {
        say("Not saved: this run keeps no saved progress.");
        return;
    }
    const OwnLevelSave saved = save_own_level(own_levels_dir(engine().store().file().parent_path()),
                                              editor_->layout(), level_writer());
    if (saved.disk_refused) {
        // The revision ties the repeat to the layout the player asked to save.
        resave_revision_ = editor_->revision();
        resave_in_ = kResaveSeconds;
        // The 2 s is fixed text, so it has to be changed together with kResaveSeconds.
        say(saved.message + " Saving again every 2 s.");
        return;
    }
#ifdef __EMSCRIPTEN__
    // The levels folder lies beside the progress file: copy it to the browser's storage now,
    // so a tab closed straight after Save keeps the layout.
    if (saved.ok) {
        if (BrowserSaveSync* saves = engine().system<BrowserSaveSync>()) {
            saves->request();
        }
    }
#endif
    say(saved.message);
}

void EditorScreen::save_again_when_due() {
    if (!resave_revision_) {
        return;
    }
    if (*resave_revision_ != editor_->revision()) {
        resave_revision_.reset();  // a changed layout is saved when the player asks again
        return;
    }
    // Counted in unscaled time, so slowed or stopped game time does not hold the save back.
    resave_in_ -= engine().time().unscaled_delta_time();
    if (resave_in_ <= 0.0f) {
        // Save either clears the repeat or starts the wait again, so the timer needs no reset
        // here.
        Save();
    }
}

void EditorScreen::Back() {
    if (planning_) {
        stop_planning();  // the first Back stops the planning, the next leaves
        return;
    }
    // Leaving for the menu keeps edits that were not saved; the next opening takes them up in
    // awake.
    working_layout() = editor_->layout();
    engine().scenes().load(kMenuScene);
}

KB_REGISTER_COMPONENT(EditorScreen) {
    c.op("Pick", &EditorScreen::Pick)
        .op("PickStart", &EditorScreen::PickStart)
        .op("PickBay", &EditorScreen::PickBay)
        .op("TurnLeft", &EditorScreen::TurnLeft)
        .op("TurnRight", &EditorScreen::TurnRight)
        .op("Delete", &EditorScreen::Delete)
        .op("Undo", &EditorScreen::Undo)
        .op("Redo", &EditorScreen::Redo)
        .op("Entry", &EditorScreen::Entry)
        .op("Wider", &EditorScreen::Wider)
        .op("Narrower", &EditorScreen::Narrower)
        .op("Longer", &EditorScreen::Longer)
        .op("Shorter", &EditorScreen::Shorter)
        .op("TestDrive", &EditorScreen::TestDrive)
        .op("Prove", &EditorScreen::Prove)
        .op("Save", &EditorScreen::Save)
        .op("Back", &EditorScreen::Back)
        .field("board", &EditorScreen::board)
        .field("status", &EditorScreen::status);
}

}  // namespace kb
