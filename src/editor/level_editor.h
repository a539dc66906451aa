#pragma once
// A layout being edited: a lot on a 0.5 m grid with its start, its finish bay and the pieces
// a player places, moves, turns and deletes. Every change can be undone and redone. A change
// drops the layout's proof (its route and par time), since the drive no longer fits it;
// undoing back to a proven layout brings the proof back with it, as the layout is the same.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_file.h"

namespace kb {

// The grid everything snaps to, in metres.
inline constexpr float kEditorGrid = 0.5f;
// The lot's size limits (width across x, length along z), in metres.
inline constexpr float kEditorMinLotWidth = 12.0f;
inline constexpr float kEditorMinLotLength = 16.0f;
inline constexpr float kEditorMaxLotWidth = 60.0f;
inline constexpr float kEditorMaxLotLength = 80.0f;
// One press of a turn button or key turns a piece, the start or the bay by this, in degrees.
inline constexpr float kEditorTurnStep = 15.0f;
// The most pieces an edited layout holds (a code of the layout stays short, the lot playable).
inline constexpr std::size_t kEditorMaxPieces = 200;
// How many steps back undo reaches.
inline constexpr std::size_t kEditorUndoDepth = 200;

// What the editor's palette places: a kind with its size. Parked cars come in each of the
// four cars' body boxes.
struct PieceStock {
    const char* name;  // the palette's label
    PieceKind kind;
    Vec3 size;
};
const std::vector<PieceStock>& piece_stock();

class LevelEditor {
  public:
    // A new layout with the given id: a 30 x 40 m lot, the car at its near end and a bay at
    // its far end closed by a kerb, which is a layout the level checks pass.
    explicit LevelEditor(std::string id);
    // Edits an existing layout (a player's own, loaded from its file).
    explicit LevelEditor(LevelLayout layout);

    const LevelLayout& layout() const { return layout_; }
    // Counts every change; a proof is accepted only for the revision it was made for.
    unsigned revision() const { return revision_; }

    // Each operation snaps to the grid and returns false, changing nothing and saying why in
    // last_refusal(), when the result would leave the lot or break a limit.
    // Places a piece of the stock at `x`, `z`; its index is the new last one.
    bool place(std::size_t stock, float x, float z, float yaw = 0.0f);
    // Moves piece `index`. Moves with `continuing` set join the step before when it moved the
    // same piece, so one drag is one undo step.
    bool move(std::size_t index, float x, float z, bool continuing = false);
    // Turns piece `index` by `degrees` (kept in (-180, 180]).
    bool turn(std::size_t index, float degrees);
    bool remove(std::size_t index);
    // The lot's size, centred where it is; refused when the start, the bay or a piece would
    // fall off it.
    bool set_lot_size(float width, float length);
    // The car's start: where it stands and which way it faces.
    bool set_start(float x, float z, float yaw, bool continuing = false);
    // The finish bay: its centre, its turn and the side the car comes in by.
    bool set_finish(float x, float z, float yaw, BayEntry entry, bool continuing = false);
    void set_title(const std::string& title);

    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    bool undo();
    bool redo();

    // The piece whose footprint holds the point, the topmost (last placed) first.
    std::optional<std::size_t> piece_at(float x, float z) const;

    // A proven drive of this layout: the route the autopilot finished and the game seconds it
    // took. Refused when the layout has changed since `revision`. The par time is the drive's
    // time x 1.25 + 3 s, rounded up, as the shipped levels' are.
    bool accept_proof(unsigned revision, std::vector<RoutePoint> route, float drive_seconds);
    bool proven() const { return !layout_.route.empty() && layout_.par_s > 0.0f; }

    const std::string& last_refusal() const { return refusal_; }

  private:
    bool refuse(std::string why);
    // Applies `next` as one undo step (or joins the last step when `join` is set).
    void commit(LevelLayout next, bool join = false);
    bool fits_lot(const LevelLayout& layout, std::string& why) const;

    LevelLayout layout_;
    std::vector<LevelLayout> undo_;
    std::vector<LevelLayout> redo_;
    unsigned revision_ = 0;
    // What the last step moved (a piece's index, or the start or the bay), for drags.
    std::optional<std::size_t> last_moved_;
    std::string refusal_;
};

// The par time of a proven drive of `drive_seconds`.
float par_from_drive(float drive_seconds);
// Where the finish camera stands for a bay: behind its entry, raised, looking at the bay.
Vec3 finish_camera_for(const FinishBay& bay);

}  // namespace kb
