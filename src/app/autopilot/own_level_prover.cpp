/*
 * Drives a planned route over a player's own layout and reports to the editor whether it holds.
 * install() hands the editor the planner settings and a drive function; each call of that function
 * creates an object carrying this component, and begin() adds an autopilot to it. When the
 * autopilot is done, finish() passes on the verdict, reopens the editor scene and destroys the
 * object.
 */
#include "app/autopilot/own_level_prover.h"

#include "app/autopilot/autopilot.h"
#include "app/autopilot/plan_levels.h"
#include "editor/own_level_play.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game_state/run_fields.h"

namespace kb {

namespace {

constexpr int kEditorScene = 4;

}  // namespace

// Clears the flag even when the object goes away before finish() has run.
OwnLevelProver::~OwnLevelProver() {
    run_fields::ProvingDrive = false;
}

void OwnLevelProver::install() {
    EditorScreen::Prover& prover = EditorScreen::prover();
    prover.settings = autopilot_plan_settings();
    prover.drive = [](Engine& engine, const LevelLayout& layout, const plan::PlanResult& plan,
                      std::function<void(EditorScreen::ProvingDrive)> done) {
        GameObject& object = engine.create_object("OwnLevelProver");
        object.set_keep_across_loads(true);
        object.add_component<OwnLevelProver>().begin(layout, plan, std::move(done));
    };
}

void OwnLevelProver::begin(const LevelLayout& layout, const plan::PlanResult& plan,
                           std::function<void(EditorScreen::ProvingDrive)> done) {
    layout_ = layout;
    // The old route and par time are dropped, so the drive can only follow the plan given below.
    layout_.route.clear();
    layout_.par_s = 0.0f;
    done_ = std::move(done);
    // The proving drive is not the player's: it writes no best and shows no ad.
    run_fields::ProvingDrive = true;
    Autopilot& pilot = game_object().add_component<Autopilot>();
    // Level 0 is the number under which the autopilot plays own_layout, so the route must be filed
    // under 0 too.
    pilot.levels = {0};
    pilot.own_layout = layout_;
    pilot.routes[0] = plan.route;
    pilot.on_done = [this, route = plan.route](const std::vector<LevelRun>& runs) {
        const LevelRun run = runs.empty() ? LevelRun{} : runs.front();
        EditorScreen::ProvingDrive drive;
        // The route and its time are handed over only after a clean finish; otherwise the reason
        // is given.
        if (run.finished && !run.touched) {
            drive.route = route;
            drive.seconds = static_cast<float>(run.game_seconds);
        } else {
            drive.why = "the drive " + (run.error.empty() ? run_line(run) : run.error);
            // A drive that fails is planned again with the next, more careful settings.
            drive.plan_again = run.error.empty();
            if (drive.plan_again) {
                log_info("Proving drive failed (" + run_line(run) + "): planning again");
            }
        }
        finish(std::move(drive));
    };
}

void OwnLevelProver::finish(EditorScreen::ProvingDrive drive) {
    // The flag and the own-level slot are reset before the callback and the scene load, so neither
    // sees leftovers of this drive.
    run_fields::ProvingDrive = false;
    // The drive's slot is let go: the gameplay scene plays the menu's level next.
    clear_own_level();
    if (done_) {
        done_(std::move(drive));
    }
    engine().scenes().load(kEditorScene);
    engine().destroy(game_object());
}

KB_REGISTER_COMPONENT(OwnLevelProver) {}

}  // namespace kb
