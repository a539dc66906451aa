// The level editor's layout: every operation snaps, refuses what would leave the lot, and
// undoes and redoes exactly; a proof belongs to one layout; saved files load identically, and
// a refused save changes nothing on the disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/level_editor.h"
#include "editor/own_levels.h"
#include "layout_code/layout_code.h"
#include "levels/level_check.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

// A layout's whole content as text: two layouts are the same when their texts are.
std::string text_of(const LevelLayout& layout) {
    // The same function's text serves as a level file's content further down, so equal texts mean
    // equal files. A field that the text leaves out would go unnoticed by such a comparison.
    return layout_file_text(layout, 0);
}

// Finds the first stock entry of a kind by walking the stock in order. Parked cars have several
// entries, so for them this would give only the first one.
std::size_t stock_index(PieceKind kind) {
    const auto& all = piece_stock();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == kind) {
            return i;
        }
    }
    // One past the last index stands for "not in the stock", so a caller has to compare the result
    // with the stock's size before relying on it.
    return all.size();
}

TEST(LevelEditor, ANewLayoutPassesTheLevelChecksAndOffersEveryPiece) {
    const LevelEditor editor("lot-1");
    EXPECT_TRUE(check_layout(editor.layout()).empty());
    EXPECT_TRUE(own_level_faults(editor.layout(), false).empty());
    for (PieceKind kind : {PieceKind::Cone, PieceKind::Barrel, PieceKind::Wall, PieceKind::Kerb}) {
        EXPECT_LT(stock_index(kind), piece_stock().size()) << piece_kind_name(kind);
    }
    // A parked car of each of the four cars' bodies.
    std::size_t cars = 0;
    // Counted by hand because the entries share one kind, and a look-up by kind would stop at the
    // first of them.
    for (const PieceStock& s : piece_stock()) {
        cars += s.kind == PieceKind::ParkedCar ? 1 : 0;
    }
    EXPECT_EQ(cars, 4u);
}

// Runs a chain of edits, keeping the layout's text after each one, then walks the whole history
// back and forward against those texts. The chain's order matters, since later steps name pieces
// by index: the kerb of a new layout is 0, the cone becomes 1 and the car 2.
TEST(LevelEditor, EveryOperationUndoesAndRedoesToTheExactLayout) {
    LevelEditor editor("lot-1");
    const std::size_t cone = stock_index(PieceKind::Cone);
    // Relies on the stock ending with a parked car; the check of the second piece's kind below
    // would fail if another kind were put last.
    const std::size_t car = piece_stock().size() - 1;
    using Op = std::function<bool(LevelEditor&)>;
    const std::vector<std::pair<const char*, Op>> ops = {
        {"place a cone", [&](LevelEditor& e) { return e.place(cone, 3.2f, 1.26f); }},
        {"place a car", [&](LevelEditor& e) { return e.place(car, -6.0f, 0.0f, 91.0f); }},
        {"move the cone", [](LevelEditor& e) { return e.move(1, 4.0f, -2.0f); }},
        {"turn the car", [](LevelEditor& e) { return e.turn(2, 105.0f); }},
        {"grow the lot", [](LevelEditor& e) { return e.set_lot_size(50.0f, 70.0f); }},
        {"move the start", [](LevelEditor& e) { return e.set_start(-2.0f, -20.0f, 30.0f); }},
        {"move the bay",
         [](LevelEditor& e) { return e.set_finish(5.0f, 10.0f, 90.0f, BayEntry::Left); }},
        {"delete the kerb", [](LevelEditor& e) { return e.remove(0); }},
        {"rename", [](LevelEditor& e) {
             e.set_title("Tight corner");
             return true;
         }}};
    // The untouched layout is entry 0, so nine operations give ten states, and entry i is the
    // layout after i operations.
    std::vector<std::string> states{text_of(editor.layout())};
    for (const auto& [name, op] : ops) {
        ASSERT_TRUE(op(editor)) << name << ": " << editor.last_refusal();
        // An operation that changed nothing would make its undo and redo checks pass without
        // proving anything.
        EXPECT_NE(text_of(editor.layout()), states.back()) << name << " changed nothing";
        states.push_back(text_of(editor.layout()));
    }
    // What the operations did, snapped to the grid and turns kept in (-180, 180].
    const LevelLayout& l = editor.layout();
    // Three pieces less the deleted kerb. Removing index 0 moves the others down by one, so the
    // cone is now 0 and the car 1.
    ASSERT_EQ(l.pieces.size(), 2u);
    EXPECT_EQ(l.pieces[0].position, Vec3(4.0f, 0.0f, -2.0f));
    EXPECT_EQ(l.pieces[1].kind, PieceKind::ParkedCar);
    // The car was placed at 91 degrees, which snapped to 90. Turning adds to that: 90 + 105 = 195,
    // which is kept in range as 195 - 360 = -165.
    EXPECT_FLOAT_EQ(l.pieces[1].yaw, -165.0f);  // 90 + 105
    EXPECT_EQ(l.lot.size, Vec3(50.0f, 0.9f, 70.0f));
    EXPECT_EQ(l.finish.entry, BayEntry::Left);
    EXPECT_EQ(l.title, "Tight corner");

    // The test of i comes before its decrement, so with ten states the body sees 8 down to 0: nine
    // undos, the last one landing on the untouched layout. The newest state is skipped because the
    // editor already shows it.
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(editor.undo());
        EXPECT_EQ(text_of(editor.layout()), states[i]) << "undo back to step " << i;
    }
    EXPECT_FALSE(editor.can_undo());
    EXPECT_FALSE(editor.undo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(editor.redo());
        EXPECT_EQ(text_of(editor.layout()), states[i]) << "redo to step " << i;
    }
    EXPECT_FALSE(editor.redo());
    // A new operation after an undo drops what could have been redone.
    ASSERT_TRUE(editor.undo());
    // The undo took back only the renaming, so the kerb is still deleted and index 0 is the cone.
    ASSERT_TRUE(editor.turn(0, 15.0f));
    EXPECT_FALSE(editor.can_redo());
}

// Tries each refused operation on an editor whose history holds exactly one step, so that a
// refusal which still recorded a step would show up in the undo count.
TEST(LevelEditor, WhatWouldLeaveTheLotOrBreakALimitIsRefusedAndChangesNothing) {
    LevelEditor editor("lot-1");
    // A wall along the lot's right edge, 1 m in.
    ASSERT_TRUE(editor.place(stock_index(PieceKind::Wall), 14.0f, 0.0f, 90.0f));
    const std::string before = text_of(editor.layout());
    using Op = std::function<bool(LevelEditor&)>;
    // The wall at x = 14 is 1 m from the edge, so the edge is at 15: a cone at 16 is outside, and
    // a lot 20 wide, with its edge at 10, would leave the wall behind. The wall stands at 90
    // degrees, and a further 90 would swing its length across the edge.
    const std::vector<std::pair<const char*, Op>> refused = {
        {"a cone off the lot", [](LevelEditor& e) { return e.place(0, 16.0f, 0.0f); }},
        {"a piece not in the stock", [](LevelEditor& e) { return e.place(99, 0.0f, 0.0f); }},
        {"the wall off the edge", [](LevelEditor& e) { return e.move(1, 15.0f, 0.0f); }},
        {"a piece that is not there", [](LevelEditor& e) { return e.move(7, 0.0f, 0.0f); }},
        {"a turn through the edge", [](LevelEditor& e) { return e.turn(1, 90.0f); }},
        {"a lot too big", [](LevelEditor& e) { return e.set_lot_size(60.5f, 40.0f); }},
        {"a lot too long", [](LevelEditor& e) { return e.set_lot_size(30.0f, 80.5f); }},
        {"a lot leaving the wall off", [](LevelEditor& e) { return e.set_lot_size(20.0f, 40.0f); }},
        {"the start off the lot", [](LevelEditor& e) { return e.set_start(0, -19.0f, 0); }},
        {"the bay off the lot",
         [](LevelEditor& e) { return e.set_finish(0, 19.0f, 0, BayEntry::End); }},
    };
    for (const auto& [name, op] : refused) {
        // A fresh copy for each case keeps one refusal, and the undo below, from affecting the
        // next case.
        LevelEditor copy = editor;
        EXPECT_FALSE(op(copy)) << name;
        EXPECT_FALSE(copy.last_refusal().empty()) << name;
        EXPECT_EQ(text_of(copy.layout()), before) << name;
        ASSERT_TRUE(copy.undo());  // only the wall's placing is there to undo
        EXPECT_FALSE(copy.can_undo()) << name;
    }
    // The largest lot is allowed, and pieces stop at its size.
    EXPECT_TRUE(editor.set_lot_size(60.0f, 80.0f));
    // Tries 300 different spots in three rows of 100, with x from -28 to 21.5 and z at -30, -28
    // and -26, all within the enlarged lot. The results are ignored because placing is refused
    // once the limit is reached. The kerb and the wall count towards that limit.
    for (int i = 0; i < 300; ++i) {
        editor.place(0, -28.0f + static_cast<float>(i % 100) * 0.5f,
                     -30.0f + static_cast<float>(i / 100) * 2.0f);
    }
    EXPECT_EQ(editor.layout().pieces.size(), kEditorMaxPieces);
}

// The last argument of a move says that it continues the drag before it. The first call of a drag
// passes false and opens an undo step; the later ones pass true and are folded into it.
TEST(LevelEditor, OneDragIsOneUndoStep) {
    LevelEditor editor("lot-1");
    ASSERT_TRUE(editor.place(0, 0.0f, 0.0f));
    const std::string placed = text_of(editor.layout());
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(editor.move(1, 0.3f * static_cast<float>(i), 0.0f, i > 1));
    }
    EXPECT_EQ(editor.layout().pieces[1].position, Vec3(3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(text_of(editor.layout()), placed);
    // A second drag, not continuing the first, is a step of its own.
    ASSERT_TRUE(editor.redo());
    // This passes true and still gets its own step, because the undo and redo in between ended the
    // earlier drag. Had it been merged, the undo below would go past x = 3.
    ASSERT_TRUE(editor.move(1, 5.0f, 0.0f, true));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.layout().pieces[1].position, Vec3(3.0f, 0.0f, 0.0f));
    // Dragging the start or the bay is one step each too.
    const std::string before = text_of(editor.layout());
    // Twelve calls in two drags must leave two steps. The bay's first call passes false, so it
    // cannot join the start's drag, and two undos restore the text taken before both.
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(editor.set_start(0.5f * static_cast<float>(i), -14.0f, 0.0f, i > 1));
    }
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(
            editor.set_finish(-0.5f * static_cast<float>(i), 12.0f, 0.0f, BayEntry::End, i > 1));
    }
    EXPECT_EQ(editor.layout().start_position.x, 3.0f);
    EXPECT_EQ(editor.layout().finish.zone.position.x, -3.0f);
    ASSERT_TRUE(editor.undo());
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(text_of(editor.layout()), before);
}

// A proof is asked for at one revision and handed in later, when the layout may have changed. The
// editor compares the revision given with its own and refuses a mismatch.
TEST(LevelEditor, AProofBelongsToTheLayoutItWasMadeFor) {
    LevelEditor editor("lot-1");
    // One point is enough here: the test is about which layout a proof is tied to, not about
    // whether the route can be driven.
    const std::vector<RoutePoint> route{{Vec3(0.0f, 0.0f, 12.0f), false, 8.0f}};
    const unsigned asked = editor.revision();
    ASSERT_TRUE(editor.place(0, 6.0f, 0.0f));
    EXPECT_FALSE(editor.accept_proof(asked, route, 10.0f)) << "proof of an older layout";
    EXPECT_FALSE(editor.proven());
    ASSERT_TRUE(editor.accept_proof(editor.revision(), route, 10.0f));
    EXPECT_TRUE(editor.proven());
    EXPECT_FLOAT_EQ(editor.layout().par_s, 16.0f);  // 10 x 1.25 + 3, rounded up
    // An edit drops it; undoing the edit brings the proven layout back.
    ASSERT_TRUE(editor.move(1, 7.0f, 0.0f));
    EXPECT_FALSE(editor.proven());
    EXPECT_TRUE(editor.layout().route.empty());
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(editor.proven());
    // A new name keeps it.
    editor.set_title("Named");
    EXPECT_TRUE(editor.proven());
}

// Gives each test a directory named after it, so tests do not see each other's files. The
// directory is cleared beforehand too, in case an earlier run stopped before its clean-up, and it
// is not created, so a first save has to make it.
class OwnLevelFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("own_levels_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Builds the layout the file tests share: kerb 0, cone 1, car 2, barrel 3. The proof comes last
// because a later edit of the pieces would drop it. Results are not checked here.
LevelEditor proven_layout() {
    LevelEditor editor("lot-7");
    editor.set_title("Cones and a van");
    editor.place(0, 4.0f, 0.0f);
    editor.place(piece_stock().size() - 1, -6.0f, 4.0f, 30.0f);
    editor.place(stock_index(PieceKind::Barrel), 8.5f, -6.5f);
    editor.accept_proof(
        editor.revision(),
        {{Vec3(0.0f, 0.0f, 0.0f), false, 8.0f}, {Vec3(0.0f, 0.0f, 12.0f), false, 4.0f}}, 14.2f);
    return editor;
}

TEST_F(OwnLevelFiles, ASavedLayoutLoadsIdenticallyAndIsPlayable) {
    const LevelEditor editor = proven_layout();
    ASSERT_TRUE(editor.proven());
    // The directory does not exist yet at this point, so this also covers creating it.
    const OwnLevelSave saved = save_own_level(dir_, editor.layout());
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_EQ(saved.file, dir_ / "lot-7.json");

    const std::vector<OwnLevel> listed = list_own_levels(dir_);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, "lot-7");
    EXPECT_TRUE(listed[0].playable) << listed[0].problem;
    EXPECT_EQ(text_of(listed[0].layout), text_of(editor.layout()));
    EXPECT_EQ(listed[0].layout.level, 0);
    // Only lot-7 is taken, so the first free number is 1, not the one after the highest in use.
    EXPECT_EQ(free_own_level_id(listed), "lot-1");

    // Saving again replaces it; no side file is left.
    LevelEditor again(listed[0].layout);
    // Moving the cone drops the proof that was loaded with the file, which turns the next save
    // into a draft.
    ASSERT_TRUE(again.move(1, 2.0f, 0.0f));
    const OwnLevelSave draft = save_own_level(dir_, again.layout());
    ASSERT_TRUE(draft.ok) << draft.message;
    EXPECT_NE(draft.message.find("draft"), std::string::npos) << draft.message;
    const std::vector<OwnLevel> after = list_own_levels(dir_);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_FALSE(after[0].playable) << "an unproven layout is listed, not playable";
    EXPECT_NE(after[0].problem.find("not proven"), std::string::npos) << after[0].problem;
    // A default-made directory iterator marks the end, so the distance is the number of entries in
    // the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(OwnLevelFiles, ARefusedSaveChangesNothingOnTheDisk) {
    const LevelEditor editor = proven_layout();
    ASSERT_TRUE(save_own_level(dir_, editor.layout()).ok);
    std::ifstream in(dir_ / "lot-7.json");
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    LevelEditor changed = editor;
    // The edit makes the text differ from the saved file, so an overwrite would be noticed.
    ASSERT_TRUE(changed.remove(1));  // a cone

    struct Case {
        int error;
        const char* words;
    };
    for (const Case c :
         {Case{ENOSPC, "the disk is full"}, Case{EROFS, "read-only"}, Case{EACCES, "read-only"}}) {
        // The writer fails after leaving part of the file, as a full disk does.
        const OwnLevelSave r =
            save_own_level(dir_, changed.layout(), [&](const fs::path& f, const std::string& b) {
                // The temporary stream closes at the end of this statement, so the half file is
                // really on the disk before the error number is returned.
                std::ofstream(f) << b.substr(0, b.size() / 2);
                return c.error;
            });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.disk_refused) << "the same save may go through later";
        EXPECT_NE(r.message.find(c.words), std::string::npos) << r.message;
        std::ifstream again(dir_ / "lot-7.json");
        // The old file must be intact byte for byte, and the single entry checked next shows that
        // the half-written file was removed as well.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
    // A layout the level checks refuse (nothing closes the bay) is not written.
    ASSERT_TRUE(changed.remove(0));  // the kerb behind the bay
    const OwnLevelSave open_bay = save_own_level(dir_, changed.layout());
    EXPECT_FALSE(open_bay.ok);
    EXPECT_FALSE(open_bay.disk_refused) << "saving it again would fail the same way";
    EXPECT_NE(open_bay.message.find("far side must be closed"), std::string::npos)
        << open_bay.message;
    LevelLayout no_id = editor.layout();
    // Joined to the directory, this id would name a file in the parent directory, which is why the
    // check below looks there.
    no_id.id = "../escape";
    const OwnLevelSave bad = save_own_level(dir_, no_id);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.json"));
}

TEST_F(OwnLevelFiles, BrokenFilesAreListedWithTheirProblem) {
    // An output stream does not create directories, and the fixture leaves this one missing.
    fs::create_directories(dir_);
    std::ofstream(dir_ / "half.json") << R"({"id": "half", "start": )";
    const LevelEditor editor = proven_layout();
    // The content is a proven layout whose id is lot-7, under a file name that does not match. It
    // is listed by its file name and is not playable.
    std::ofstream(dir_ / "renamed.json") << layout_file_text(editor.layout(), 0);
    std::ofstream(dir_ / "notes.txt") << "not a level";
    const std::vector<OwnLevel> listed = list_own_levels(dir_);
    // Three files but two entries, as the text file is passed over. The fixed indices below also
    // need the list in name order, which directory iteration by itself does not promise.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "half");
    EXPECT_FALSE(listed[0].playable);
    EXPECT_NE(listed[0].problem.find("not valid JSON"), std::string::npos) << listed[0].problem;
    EXPECT_EQ(listed[1].id, "renamed");
    EXPECT_FALSE(listed[1].playable);
    EXPECT_TRUE(list_own_levels(dir_ / "missing").empty());
}

}  // namespace
}  // namespace kb
