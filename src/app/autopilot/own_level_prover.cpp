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

OwnLevelProver::~OwnLevelProver() {
    run_fields::ProvingDrive = false;
    if (worker_.joinable()) {
        worker_.join();
    }
}

void OwnLevelProver::install() {
    EditorScreen::prover() = [](Engine& engine, const LevelLayout& layout, auto done) {
        GameObject& object = engine.create_object("OwnLevelProver");
        object.set_keep_across_loads(true);
        object.add_component<OwnLevelProver>().begin(layout, std::move(done));
    };
}

void OwnLevelProver::begin(const LevelLayout& layout,
                           std::function<void(std::vector<RoutePoint>, float, std::string)> done) {
    layout_ = layout;
    layout_.route.clear();
    layout_.par_s = 0.0f;
    done_ = std::move(done);
    plan_from(0);
}

void OwnLevelProver::plan_from(std::size_t first_attempt) {
    planning_ = std::make_shared<Planning>();
    plan::PlanSettings settings = autopilot_plan_settings();
    settings.first_attempt = first_attempt;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the search runs in this frame.
    planning_->result = plan::plan_route(layout_, settings);
    planning_->finished = true;
#else
    worker_ = std::thread([planning = planning_, layout = layout_, settings] {
        planning->result = plan::plan_route(layout, settings);
        planning->finished = true;
    });
#endif
}

void OwnLevelProver::update() {
    if (driving_ || !planning_ || !planning_->finished) {
        return;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    const plan::PlanResult plan = planning_->result;
    planning_.reset();
    if (!plan.found) {
        finish({}, 0.0f, "no route: " + plan.reason);
        return;
    }
    drive(plan);
}

void OwnLevelProver::drive(const plan::PlanResult& plan) {
    driving_ = true;
    // The proving drive is not the player's: it writes no best and shows no ad.
    run_fields::ProvingDrive = true;
    Autopilot& pilot = game_object().add_component<Autopilot>();
    pilot.levels = {0};
    pilot.own_layout = layout_;
    pilot.routes[0] = plan.route;
    const std::vector<RoutePoint> route = plan.route;
    const std::size_t next = plan.attempt + 1;
    pilot.on_done = [this, route, next, &pilot](const std::vector<LevelRun>& runs) {
        const LevelRun run = runs.empty() ? LevelRun{} : runs.front();
        if (run.finished && !run.touched) {
            finish(route, static_cast<float>(run.game_seconds), {});
        } else if (run.error.empty() && next < autopilot_plan_settings().attempts.size()) {
            // A drive that fails is planned again with the next, more careful settings.
            log_info("Proving drive failed (" + run_line(run) + "): planning again");
            engine().destroy(pilot);
            driving_ = false;
            plan_from(next);
        } else {
            finish({}, 0.0f, "the drive " + (run.error.empty() ? run_line(run) : run.error));
        }
    };
}

void OwnLevelProver::finish(std::vector<RoutePoint> route, float seconds, std::string why) {
    run_fields::ProvingDrive = false;
    // The drive's slot is let go: the gameplay scene plays the menu's level next.
    clear_own_level();
    if (done_) {
        done_(std::move(route), seconds, std::move(why));
    }
    engine().scenes().load(kEditorScene);
    engine().destroy(game_object());
}

KB_REGISTER_COMPONENT(OwnLevelProver) {}

}  // namespace kb
