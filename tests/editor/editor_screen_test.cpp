// The editor's "Prove": the route is planned a slice a frame on the game thread, the screen
// says which try it is on, the layout cannot be changed meanwhile, Back stops it and leaves
// the layout as it was; a found route goes to the proving drive exactly as the planner made
// it in one go, and a drive that fails has the editor plan again with the next try. A save
// the disk refuses is tried again every couple of seconds while the layout stays the same.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "editor/editor_screen.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "scenes/editor_scene.h"
#include "scenes/scene_list.h"

namespace kb {
namespace {

LevelPiece wall(Vec3 position, Vec3 size) {
    return {PieceKind::Wall, "", position, size, 0.0f, true};
}

// A 60 x 80 m lot whose bay lies at the end of a lane 2.4 m wide that turns a right angle:
// a disc as wide as the car gets round the corner, the car does not, so the planner searches
// for seconds and finds nothing. Planning it lasts many frames.
LevelLayout lane_round_a_corner() {
    LevelEditor editor("lot-7");
    LevelLayout l = editor.layout();
    l.lot = {{0, 0, 0}, {60, 0.9f, 80}, 0};
    l.start_position = {-20, 0, -34};
    l.start_rotation = Vec3(0.0f);
    l.pieces = {wall({22.65f, 0, 15}, {0.3f, 1, 30}), wall({25.35f, 0, 16.35f}, {0.3f, 1, 32.7f}),
                wall({17.6f, 0, 32.55f}, {15.8f, 1, 0.3f}),
                wall({16.4f, 0, 29.85f}, {12.8f, 1, 0.3f}), wall({9.85f, 0, 31.2f}, {0.3f, 1, 3})};
    l.finish.zone = {{13, 0, 31.2f}, {2.2f, 2, 5.6f}, -90};
    return l;
}

struct ProveInSlices : ::testing::Test {
    void SetUp() override {
        saved_prover = EditorScreen::prover();
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
        EditorScreen::prover().settings = plan::PlanSettings{};
        EditorScreen::prover().drive = [this](Engine&, const LevelLayout& layout,
                                              const plan::PlanResult& plan,
                                              std::function<void(EditorScreen::ProvingDrive)> d) {
            driven_layouts.push_back(layout);
            driven_plans.push_back(plan);
            done = std::move(d);
        };
    }
    void TearDown() override {
        EditorScreen::prover() = saved_prover;
        EditorScreen::working_layout().reset();
        EditorScreen::notice().clear();
        EditorScreen::plan_again_from().reset();
        EditorScreen::level_writer() = write_level_file_bytes;
    }
    // The editor opened on `layout`, before its first frame.
    EditorScreen& open_editor(const LevelLayout& layout) {
        EditorScreen::working_layout() = layout;
        EXPECT_TRUE(engine.scenes().load_now(kEditorSceneIndex)) << engine.scenes().last_error();
        GameObject* board = engine.find("Board");
        EXPECT_NE(board, nullptr);
        return *board->get_component<EditorScreen>();
    }
    void frame() { engine.step(1.0f / 60.0f); }
    std::string status() {
        GameObject* label = engine.find("Status");
        return label != nullptr ? label->get_component<Text>()->text() : std::string();
    }

    Engine engine;
    EditorScreen::Prover saved_prover;
    std::vector<LevelLayout> driven_layouts;
    std::vector<plan::PlanResult> driven_plans;
    std::function<void(EditorScreen::ProvingDrive)> done;
};

TEST_F(ProveInSlices, PlanningShowsItsTryBlocksEditingAndBackStopsIt) {
    EditorScreen& screen = open_editor(lane_round_a_corner());
    const unsigned revision = screen.editor().revision();
    const LevelLayout before = screen.editor().layout();
    frame();
    screen.Prove();
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    ASSERT_TRUE(screen.planning()) << status();
    EXPECT_EQ(status().rfind("Planning\u2026 try ", 0), 0u) << status();
    EXPECT_NE(status().find(" of 8"), std::string::npos) << status();

    // Nothing changes the layout while it is planned.
    screen.Pick(0);
    screen.on_pointer_down(PointerEvent{});
    screen.Narrower();
    screen.TurnLeft();
    screen.Entry();
    screen.Undo();
    screen.Prove();
    frame();
    EXPECT_TRUE(screen.planning());
    EXPECT_EQ(screen.editor().revision(), revision);
    EXPECT_EQ(screen.editor().layout().pieces.size(), before.pieces.size());
    EXPECT_EQ(screen.editor().layout().lot.size, before.lot.size);

    // The first Back stops the planning and stays; the layout is as it was, unproven.
    screen.Back();
    EXPECT_FALSE(screen.planning());
    EXPECT_EQ(status(), "Planning stopped. The layout is not proven.");
    frame();
    EXPECT_NE(engine.find("Board"), nullptr) << "still in the editor";
    EXPECT_EQ(screen.editor().revision(), revision);
    EXPECT_FALSE(screen.editor().proven());
    EXPECT_TRUE(driven_plans.empty());
    // And editing works again.
    screen.Narrower();
    EXPECT_EQ(screen.editor().layout().lot.size.x, before.lot.size.x - 2.0f);

    // The keys too do nothing to the layout while it is planned, and Escape stops it.
    const unsigned narrowed = screen.editor().revision();
    screen.Prove();
    frame();
    ASSERT_TRUE(screen.planning());
    Input& input = *engine.system<Input>();
    input.push_key("q", true);
    frame();
    input.push_key("q", false);
    frame();
    EXPECT_TRUE(screen.planning());
    EXPECT_EQ(screen.editor().revision(), narrowed);
    input.push_key("escape", true);
    frame();
    input.push_key("escape", false);
    EXPECT_FALSE(screen.planning());
    EXPECT_EQ(status(), "Planning stopped. The layout is not proven.");
    frame();
    EXPECT_NE(engine.find("Board"), nullptr) << "still in the editor";
}

TEST_F(ProveInSlices, TheRouteDrivenIsThePlannersOwnAndAFailedDriveTriesTheNextSettings) {
    const LevelLayout layout = LevelEditor("lot-1").layout();
    EditorScreen& screen = open_editor(layout);
    frame();
    screen.Prove();
    for (int i = 0; i < 600 && screen.planning(); ++i) {
        frame();
    }
    ASSERT_FALSE(screen.planning());
    ASSERT_EQ(driven_plans.size(), 1u) << status();
    const plan::PlanResult whole = plan::plan_route(layout, plan::PlanSettings{});
    ASSERT_TRUE(whole.found);
    const plan::PlanResult sliced = driven_plans.front();
    EXPECT_EQ(sliced.steps, whole.steps);
    EXPECT_EQ(sliced.attempt, whole.attempt);
    ASSERT_EQ(sliced.route.size(), whole.route.size());
    for (std::size_t i = 0; i < whole.route.size(); ++i) {
        EXPECT_EQ(sliced.route[i].position, whole.route[i].position);
        EXPECT_EQ(sliced.route[i].reverse, whole.route[i].reverse);
    }

    // The drive did not park: the editor, opened again, plans from the next try on.
    EditorScreen::ProvingDrive failed;
    failed.why = "the drive touched a barrier";
    failed.plan_again = true;
    done(failed);
    ASSERT_EQ(EditorScreen::plan_again_from(), sliced.attempt + 1);
    EditorScreen& again = open_editor(layout);
    EXPECT_FALSE(EditorScreen::plan_again_from().has_value());
    EXPECT_TRUE(again.planning());
    EXPECT_NE(
        status().find("The drive of try " + std::to_string(sliced.attempt + 1) + " did not park."),
        std::string::npos)
        << status();
    for (int i = 0; i < 600 && again.planning(); ++i) {
        frame();
    }
    ASSERT_EQ(driven_plans.size(), 2u) << status();
    EXPECT_GT(driven_plans.back().attempt, sliced.attempt);

    // A drive that parks proves the layout, with its route and par time.
    EditorScreen::ProvingDrive parked;
    parked.route = driven_plans.back().route;
    parked.seconds = 20.0f;
    done(parked);
    ASSERT_TRUE(EditorScreen::working_layout().has_value());
    EXPECT_EQ(EditorScreen::working_layout()->route.size(), parked.route.size());
    EXPECT_GT(EditorScreen::working_layout()->par_s, 20.0f);
    EXPECT_EQ(EditorScreen::notice().rfind("Proven: par ", 0), 0u) << EditorScreen::notice();
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

struct SaveAgain : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::path(KERBSIDE_TEST_OUTPUT_DIR) / "editor-save-again";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine.set_store(Store::open(dir / "progress.json"));
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
        EditorScreen::level_writer() = [this](const std::filesystem::path& f,
                                              const std::string& bytes) {
            ++writes;
            return disk_full ? ENOSPC : write_level_file_bytes(f, bytes);
        };
    }
    void TearDown() override {
        EditorScreen::level_writer() = write_level_file_bytes;
        EditorScreen::working_layout().reset();
    }
    void run_for(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            engine.step(1.0f / 60.0f);
        }
    }
    std::string status() { return engine.find("Status")->get_component<Text>()->text(); }

    std::filesystem::path dir;
    Engine engine;
    int writes = 0;
    bool disk_full = true;
};

TEST_F(SaveAgain, ARefusedSaveIsTriedAgainUntilTheDiskTakesItOrTheLayoutChanges) {
    EditorScreen::working_layout() = LevelEditor("lot-4").layout();
    ASSERT_TRUE(engine.scenes().load_now(kEditorSceneIndex)) << engine.scenes().last_error();
    engine.step(1.0f / 60.0f);
    EditorScreen& screen = *engine.find("Board")->get_component<EditorScreen>();
    const std::filesystem::path file = dir / "levels" / "lot-4.json";

    screen.Save();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(status(),
              "Not saved: the disk is full. The layout stays open. Saving again every 2 s.");
    run_for(1.0f);
    EXPECT_EQ(writes, 1) << "not before its time";
    run_for(1.2f);
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The disk has room again: the next try saves it, and then no more are made.
    disk_full = false;
    run_for(2.2f);
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(status(), "Saved as a draft: prove it to play it.");
    run_for(4.5f);
    EXPECT_EQ(writes, 3);

    // A layout changed after a refused save waits for the player to save it again.
    disk_full = true;
    screen.Save();
    EXPECT_EQ(writes, 4);
    screen.Narrower();
    run_for(4.5f);
    EXPECT_EQ(writes, 4);
}

}  // namespace
}  // namespace kb
