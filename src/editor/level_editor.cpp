/*
 * Holds one level layout and changes it a step at a time. An edit works on a copy, snaps and
 * checks it, and hands it to commit, which stacks the old layout for undo, clears the redo list
 * and the proof, and raises the revision. A refused edit leaves the layout as it was and keeps the
 * reason in refusal_. last_moved_ remembers what the latest step dragged, so that the steps of one
 * drag can share an undo entry. A proof comes in last, through accept_proof, and counts only for
 * the revision it was made from.
 */
#include "editor/level_editor.h"

#include <cmath>
#include <utility>

#include "levels/level_footprint.h"
#include "world/car_models.h"

namespace kb {

namespace {

float snap(float v) {
    return std::round(v / kEditorGrid) * kEditorGrid;
}

// Keeps a turn in (-180, 180], so turning round and round never drifts.
float wrap_yaw(float degrees) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough:
    // 270 becomes -90, and -180 becomes 180.
    float y = std::fmod(degrees, 360.0f);
    if (y <= -180.0f) {
        y += 360.0f;
    } else if (y > 180.0f) {
        y -= 360.0f;
    }
    return y;
}

Footprint lot_print(const LevelLayout& layout) {
    return zone_footprint(layout.lot);
}

bool inside_lot(const LevelLayout& layout, const Footprint& f) {
    return corners_inside(f, lot_print(layout)) == 1.0f;
}

Footprint piece_print(const LevelPiece& p) {
    return zone_footprint({p.position, p.size, p.yaw});
}

// What last_moved_ holds when the last step moved the start or the bay.
constexpr std::size_t kMovedStart = static_cast<std::size_t>(-1);
// The two largest size_t values lie beyond any index into the pieces, so last_moved_ can hold a
// piece, the start or the bay without confusion.
constexpr std::size_t kMovedBay = static_cast<std::size_t>(-2);

// Uses the largest car's half sizes, so a start that fits the lot has room for smaller cars too.
Footprint start_print(const LevelLayout& layout) {
    return {Vec2(layout.start_position.x, layout.start_position.z),
            Vec2(0.5f * kLargestCarWidth, 0.5f * kLargestCarLength), layout.start_rotation.y};
}

}  // namespace

// Built once, on the first call. place takes an index into this list, so its order matters: the
// five fixed pieces come first and the parked cars follow from index 5.
const std::vector<PieceStock>& piece_stock() {
    static const std::vector<PieceStock> stock = [] {
        std::vector<PieceStock> s = {
            {"Cone", PieceKind::Cone, Vec3(0.4f, 0.7f, 0.4f)},
            {"Barrel", PieceKind::Barrel, Vec3(0.9f, 1.1f, 0.9f)},
            {"Wall", PieceKind::Wall, Vec3(3.5f, 1.0f, 0.3f)},
            {"Long wall", PieceKind::Wall, Vec3(6.0f, 1.0f, 0.3f)},
            {"Kerb", PieceKind::Kerb, Vec3(3.5f, 0.3f, 0.3f)},
        };
        for (const CarModel& car : kCarModels) {
            s.push_back({car.title, PieceKind::ParkedCar, car.body});
        }
        return s;
    }();
    return stock;
}

// A quarter more than the drive plus three seconds, rounded up to a whole second: a drive of 41 s
// gives 54.25, so a par of 55.
float par_from_drive(float drive_seconds) {
    return std::ceil(drive_seconds * 1.25f + 3.0f);
}

Vec3 finish_camera_for(const FinishBay& bay) {
    // Behind the side the car comes in by, 9 m out and 9 m up.
    Vec2 local(0.0f, -9.0f);
    if (bay.entry == BayEntry::Left) {
        local = Vec2(-9.0f, 0.0f);
    } else if (bay.entry == BayEntry::Right) {
        local = Vec2(9.0f, 0.0f);
    }
    // The offset is in the bay's own axes, so the camera turns with the bay. For an unturned bay
    // at z = 12 entered by its end, the camera stands at z = 3.
    const Vec2 at = footprint_point(zone_footprint(bay.zone), local);
    return Vec3(at.x, 9.0f, at.y);
}

LevelEditor::LevelEditor(std::string id) {
    layout_.id = std::move(id);
    layout_.title = "My lot";
    layout_.lot = {Vec3(0.0f), Vec3(30.0f, 0.9f, 40.0f), 0.0f};
    layout_.start_position = Vec3(0.0f, 0.0f, -14.0f);
    // The bay ends at z = 12 + 2.8 = 14.8, and the kerb, 0.3 m deep around z = 15, begins at
    // 14.85, just clear of it.
    layout_.finish.zone = {Vec3(0.0f, 0.0f, 12.0f), Vec3(3.2f, 2.0f, 5.6f), 0.0f};
    layout_.finish.entry = BayEntry::End;
    layout_.finish_camera = finish_camera_for(layout_.finish);
    // A kerb just past the bay's far line closes it, as every bay must be.
    layout_.pieces.push_back(
        {PieceKind::Kerb, "", Vec3(0.0f, 0.0f, 15.0f), Vec3(3.5f, 0.3f, 0.3f), 0.0f, true});
}

// Takes the layout as it stands, with no snapping and no check against the lot.
LevelEditor::LevelEditor(LevelLayout layout) : layout_(std::move(layout)) {}

bool LevelEditor::refuse(std::string why) {
    refusal_ = std::move(why);
    return false;
}

// Callers check the layout first; nothing is refused here. With join set no undo entry is added,
// so the one from the drag's first step stays on top and a single undo takes back the whole drag.
void LevelEditor::commit(LevelLayout next, bool join) {
    if (!join) {
        undo_.push_back(layout_);
        if (undo_.size() > kEditorUndoDepth) {
            undo_.erase(undo_.begin());
        }
    }
    redo_.clear();
    // The drive proved the old layout, not this one.
    next.route.clear();
    next.par_s = 0.0f;
    layout_ = std::move(next);
    ++revision_;
    refusal_.clear();
}

// Checks everything on the lot, since a new lot size can leave any of it outside; the other edits
// check only what they touch. The first misfit found sets why.
bool LevelEditor::fits_lot(const LevelLayout& layout, std::string& why) const {
    if (!inside_lot(layout, start_print(layout))) {
        why = "The car's start must lie on the lot.";
        return false;
    }
    if (!inside_lot(layout, zone_footprint(layout.finish.zone))) {
        why = "The finish bay must lie on the lot.";
        return false;
    }
    for (const LevelPiece& p : layout.pieces) {
        if (!inside_lot(layout, piece_print(p))) {
            why = "Every piece must lie on the lot.";
            return false;
        }
    }
    return true;
}

bool LevelEditor::place(std::size_t stock, float x, float z, float yaw) {
    const std::vector<PieceStock>& all = piece_stock();
    if (stock >= all.size()) {
        return refuse("There is no such piece.");
    }
    if (layout_.pieces.size() >= kEditorMaxPieces) {
        return refuse("A lot holds at most " + std::to_string(kEditorMaxPieces) + " pieces.");
    }
    LevelPiece piece;
    piece.kind = all[stock].kind;
    piece.size = all[stock].size;
    piece.position = Vec3(snap(x), 0.0f, snap(z));
    // Rounding comes before wrapping, so the stored turn is a whole number of turn steps within
    // the wrapped range.
    piece.yaw = wrap_yaw(std::round(yaw / kEditorTurnStep) * kEditorTurnStep);
    piece.barrier = piece_kind_is_barrier(piece.kind);
    if (!inside_lot(layout_, piece_print(piece))) {
        return refuse("A piece must lie on the lot.");
    }
    LevelLayout next = layout_;
    next.pieces.push_back(piece);
    commit(std::move(next));
    last_moved_.reset();
    return true;
}

bool LevelEditor::move(std::size_t index, float x, float z, bool continuing) {
    if (index >= layout_.pieces.size()) {
        return refuse("There is no such piece.");
    }
    LevelLayout next = layout_;
    LevelPiece& piece = next.pieces[index];
    piece.position.x = snap(x);
    piece.position.z = snap(z);
    if (!inside_lot(next, piece_print(piece))) {
        return refuse("A piece must lie on the lot.");
    }
    // Compared after snapping. Returning before commit keeps the proof, the redo list and the
    // revision.
    if (piece.position == layout_.pieces[index].position) {
        refusal_.clear();
        return true;  // a drag within one grid square changes nothing
    }
    // Joins only when the latest step moved this same piece. The first step that changes anything
    // in a new drag must come with continuing false, or it merges with the piece's previous drag.
    const bool join = continuing && last_moved_ == index && !undo_.empty();
    commit(std::move(next), join);
    last_moved_ = index;
    return true;
}

// The turn is added to the present yaw and not rounded to the turn step. A long piece near an edge
// may fit one way and not another, hence the check after turning.
bool LevelEditor::turn(std::size_t index, float degrees) {
    if (index >= layout_.pieces.size()) {
        return refuse("There is no such piece.");
    }
    LevelLayout next = layout_;
    LevelPiece& piece = next.pieces[index];
    piece.yaw = wrap_yaw(piece.yaw + degrees);
    if (!inside_lot(next, piece_print(piece))) {
        return refuse("Turned so, the piece would stand off the lot.");
    }
    commit(std::move(next));
    last_moved_.reset();
    return true;
}

// Later pieces move down one index, so an index kept from before may now name another piece;
// last_moved_ is reset for the same reason.
bool LevelEditor::remove(std::size_t index) {
    if (index >= layout_.pieces.size()) {
        return refuse("There is no such piece.");
    }
    LevelLayout next = layout_;
    next.pieces.erase(next.pieces.begin() + static_cast<std::ptrdiff_t>(index));
    commit(std::move(next));
    last_moved_.reset();
    return true;
}

bool LevelEditor::set_lot_size(float width, float length) {
    // Snapped first, so the limits are tested on the size that will be stored.
    width = snap(width);
    length = snap(length);
    if (width < kEditorMinLotWidth || width > kEditorMaxLotWidth || length < kEditorMinLotLength ||
        length > kEditorMaxLotLength) {
        return refuse("A lot is 12 to 60 m wide and 16 to 80 m long.");
    }
    LevelLayout next = layout_;
    // The lot keeps its centre: going from 40 m to 36 m long draws each end in by 2 m.
    next.lot.size.x = width;
    next.lot.size.z = length;
    std::string why;
    if (!fits_lot(next, why)) {
        return refuse(why + " Move it before making the lot smaller.");
    }
    commit(std::move(next));
    last_moved_.reset();
    return true;
}

bool LevelEditor::set_start(float x, float z, float yaw, bool continuing) {
    LevelLayout next = layout_;
    next.start_position = Vec3(snap(x), 0.0f, snap(z));
    next.start_rotation = Vec3(0.0f, wrap_yaw(yaw), 0.0f);
    if (!inside_lot(next, start_print(next))) {
        return refuse("The car's start must lie on the lot.");
    }
    if (next.start_position == layout_.start_position &&
        next.start_rotation == layout_.start_rotation) {
        refusal_.clear();
        return true;
    }
    commit(std::move(next), continuing && last_moved_ == kMovedStart && !undo_.empty());
    last_moved_ = kMovedStart;
    return true;
}

bool LevelEditor::set_finish(float x, float z, float yaw, BayEntry entry, bool continuing) {
    LevelLayout next = layout_;
    next.finish.zone.position = Vec3(snap(x), 0.0f, snap(z));
    next.finish.zone.yaw = wrap_yaw(yaw);
    next.finish.entry = entry;
    // The camera follows from the zone and the entry, so it is worked out anew here and needs no
    // comparing below.
    next.finish_camera = finish_camera_for(next.finish);
    if (!inside_lot(next, zone_footprint(next.finish.zone))) {
        return refuse("The finish bay must lie on the lot.");
    }
    if (next.finish.zone.position == layout_.finish.zone.position &&
        next.finish.zone.yaw == layout_.finish.zone.yaw && next.finish.entry == entry) {
        refusal_.clear();
        return true;
    }
    commit(std::move(next), continuing && last_moved_ == kMovedBay && !undo_.empty());
    last_moved_ = kMovedBay;
    return true;
}

// Does not go through commit, which would clear the route and par. The revision still rises, so a
// proof begun before the new title is refused.
void LevelEditor::set_title(const std::string& title) {
    if (title == layout_.title) {
        return;
    }
    // A name is not part of the drive: the proof stays.
    undo_.push_back(layout_);
    if (undo_.size() > kEditorUndoDepth) {
        undo_.erase(undo_.begin());
    }
    redo_.clear();
    layout_.title = title;
    ++revision_;
    last_moved_.reset();
}

// Entries are whole layouts, route and par included, so undoing an edit brings back the proof the
// earlier layout had. The revision counts up here too, so a number used before the undo does not
// come to mean another layout.
bool LevelEditor::undo() {
    if (undo_.empty()) {
        return false;
    }
    redo_.push_back(std::move(layout_));
    layout_ = std::move(undo_.back());
    undo_.pop_back();
    ++revision_;
    last_moved_.reset();
    return true;
}

bool LevelEditor::redo() {
    if (redo_.empty()) {
        return false;
    }
    // Needs no depth check: redo only hands back entries that undo took off a stack already within
    // its limit.
    undo_.push_back(std::move(layout_));
    layout_ = std::move(redo_.back());
    redo_.pop_back();
    ++revision_;
    last_moved_.reset();
    return true;
}

std::optional<std::size_t> LevelEditor::piece_at(float x, float z) const {
    const Footprint point{Vec2(x, z), Vec2(0.01f), 0.0f};
    // Runs from the last piece to the first, so where pieces overlap the one added later is found.
    for (std::size_t i = layout_.pieces.size(); i-- > 0;) {
        if (corners_inside(point, piece_print(layout_.pieces[i])) == 1.0f) {
            return i;
        }
    }
    return std::nullopt;
}

bool LevelEditor::accept_proof(unsigned revision, std::vector<RoutePoint> route,
                               float drive_seconds) {
    if (revision != revision_) {
        return refuse("The layout changed while it was being proved; prove it again.");
    }
    // Written as a negated comparison so that a NaN time is refused as well as zero and negative
    // ones.
    if (route.empty() || !(drive_seconds > 0.0f)) {
        return refuse("A proof needs a finished drive.");
    }
    const float par = par_from_drive(drive_seconds);
    if (par > 3600.0f) {
        return refuse("The drive took too long to set a par time.");
    }
    // Written straight into the layout, as commit would wipe the route and par. It adds no undo
    // entry and leaves the revision alone.
    layout_.route = std::move(route);
    layout_.par_s = par;
    refusal_.clear();
    return true;
}

}  // namespace kb
