/*
 * Plays a list of levels one after another through a small state machine stepped by late_update().
 * Each level's layout is loaded, the gameplay scene is opened, and the car's pose goes to the
 * route follower every frame while the follower's command goes to the driving controls. A level
 * that cannot be loaded or opened is recorded as an error and the list goes on. Results leave
 * through the two callbacks.
 */
#include "app/autopilot/autopilot.h"

#include <chrono>
#include <cmath>

#include "editor/own_level_play.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "level_play/game_manager.h"
#include "level_play/level_complete.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {

namespace {

constexpr int kGameplayIndex = 2;

double wall_now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

bool active(const Ref<GameObject>& object) {
    return object && object->active_in_hierarchy();
}

template <class T>
Ref<T> ref_to_first(const Engine& engine) {
    T* found = engine.find_first<T>();
    return found != nullptr ? ref_to(*found) : Ref<T>();
}

}  // namespace

void Autopilot::late_update() {
    switch (state_) {
        case State::Next:
            start_level();
            break;
        case State::Loading:
            // A count above the one noted before the request means the scene has opened. No new
            // load and none queued means that it failed.
            if (engine().scenes().load_count() > loads_before_) {
                begin_drive();
            } else if (!engine().scenes().has_queued_load()) {
                run_.error = engine().scenes().last_error();
                end_level();
            }
            break;
        case State::Driving:
            drive();
            break;
        case State::Lingering:
            if (engine().time().time() >= linger_until_) {
                state_ = State::Next;
            }
            break;
        case State::Done:
            break;
    }
}

void Autopilot::start_level() {
    if (index_ >= levels.size()) {
        // The state changes before the callback, so done() is already true inside it and on_done
        // runs once.
        state_ = State::Done;
        if (on_done) {
            on_done(runs_);
        }
        return;
    }
    run_ = LevelRun{};
    run_.level = levels[index_];
    wall_started_ = wall_now();
    const bool own = run_.level == 0 && own_layout.has_value();
    try {
        layout_ = own ? *own_layout : load_level_file(level_file_path(run_.level), run_.level);
    } catch (const LevelFileError& e) {
        run_.error = e.what();
        end_level();
        return;
    }
    // A given route wins over the layout's own, even for a player's layout under level 0.
    if (const auto given = routes.find(run_.level); given != routes.end()) {
        layout_.route = given->second;
    }
    if (layout_.route.empty()) {
        run_.error = "the layout has no route";
        end_level();
        return;
    }
    if (own) {
        choose_own_level(layout_);
    } else {
        MainMenu::CurrentLevel = run_.level;
    }
    // Noted before the request, so that even a load carried out at once would raise the count
    // above it.
    loads_before_ = engine().scenes().load_count();
    engine().scenes().load(kGameplayIndex);
    state_ = State::Loading;
}

void Autopilot::begin_drive() {
    const Vec2 start(layout_.start_position.x, layout_.start_position.z);
    follower_.emplace(start, layout_.route);
    // A plan of 40 s gives a limit of 1.5 * 40 + 15 = 75 s.
    run_.limit_seconds = time_limit(follower_->planned_seconds());
    // A starting value for the minimum in drive(); end_level() turns it into 0 if no gap was ever
    // measured.
    run_.closest = 1e9f;
    started_ = engine().time().time();
    reached_ = false;
    manager_ = Ref<GameManager>();
    car_ = Ref<CarController>();
    // The barriers of the level stand still: their footprints are taken once.
    barriers_.clear();
    for (GameObject* barrier : engine().find_with_tag("Barrier")) {
        Footprint f;
        if (footprint_of(*barrier, f)) {
            barriers_.push_back(f);
        }
    }
    state_ = State::Driving;
}

void Autopilot::drive() {
    if (demo && !run_fields::demo) {
        // Called off: nothing more to drive or report.
        index_ = levels.size();
        // start_level() then finds the list used up and hands on_done the runs recorded so far,
        // which may be none.
        state_ = State::Next;
        return;
    }
    if (!manager_ || !car_) {
        manager_ = ref_to_first<GameManager>(engine());
        car_ = ref_to_first<CarController>(engine());
        finish_camera_ = Ref<GameObject>();
        // Level 7 looks for "Level7/FinishCamera". Without that object the bay is never seen as
        // reached.
        if (GameObject* camera =
                engine().find_path("Level" + std::to_string(run_.level) + "/FinishCamera")) {
            finish_camera_ = camera->ref();
        }
    }
    GameManager* manager = manager_.get();
    CarController* car = car_.get();
    if (manager == nullptr || car == nullptr || !General::Instance) {
        return;  // the scene's first frame: its components start next
    }
    run_.game_seconds = engine().time().time() - started_;
    Footprint body;
    const bool has_body = footprint_of(car->game_object(), body);
    if (has_body && !reached_) {
        for (const Footprint& b : barriers_) {
            run_.closest = std::min(run_.closest, footprint_gap(body, b));
        }
    }
    if ((manager->crash && manager->crash->is_playing()) || active(manager->FailedPanel)) {
        run_.touched = true;
    }
    if (!reached_ && active(finish_camera_)) {
        reached_ = true;
        run_.game_seconds = engine().time().time() - started_;
        const LevelZone& bay = layout_.finish.zone;
        const Footprint bay_print{Vec2(bay.position.x, bay.position.z),
                                  Vec2(bay.size.x, bay.size.z) * 0.5f, bay.yaw};
        run_.overhang = has_body ? overhang(body, bay_print) : 0.0f;
    }
    if (demo && !reached_ && car->thisrb && car->thisrb->is_kinematic()) {
        run_.touched = true;  // held by the hazard sensor, which tells no one in a demo
    }
    // Touching is settled before finishing, so a run that does both in one frame does not count as
    // finished.
    if (run_.touched) {
        end_level();
        return;
    }
    if (demo && reached_ && !active(finish_camera_)) {
        run_.finished = true;  // the bay's finish camera has been and gone
        end_level();
        return;
    }
    if (reached_ && active(manager->CompletePanel)) {
        run_.finished = true;
        if (const LevelComplete* judge = engine().find_first<LevelComplete>()) {
            run_.stars = judge->stars();
        }
        end_level();
        return;
    }
    // The limit covers only the way to the bay; once there, waiting for the panel cannot time out.
    if (!reached_ && run_.game_seconds > run_.limit_seconds) {
        run_.timed_out = true;
        end_level();
        return;
    }
    const RigidBody* body_rb = car->thisrb.get();
    if (reached_ || (body_rb != nullptr && body_rb->is_kinematic())) {
        apply(DriveCommand{});
        return;
    }
    const Transform& t = car->transform();
    const Vec3 forward = t.forward();
    CarPose pose;
    pose.position = {t.position().x, t.position().z};
    // Yaw is 0 along +z and 90 along +x: forward (1, 0, 0) gives atan2(1, 0), which is 90 degrees.
    pose.yaw = glm::degrees(std::atan2(forward.x, forward.z));
    // Speed along the car's nose, so rolling backwards is negative and sideways slip does not
    // count.
    pose.speed = body_rb != nullptr ? glm::dot(body_rb->velocity(), forward) : 0.0f;
    pose.reverse_gear = CarController::reverse;
    apply(follower_->update(pose));
}

// Needs General::Instance to exist; drive() and end_level() check that first.
void Autopilot::apply(const DriveCommand& command) {
    General& driver = *General::Instance;
    if (driver.thisCarController &&
        driver.thisCarController->thisController != ControllerType::steering) {
        driver.ControllerChangeSteering();  // the switch button a player would press
    }
    driver.ToogleAccelerate(command.accelerate);
    driver.ToogleBrake(command.brake);
    driver.Toogleft(false);
    driver.ToogleRight(false);
    // Scales from the car's steering range to the wheel's: half of kMaxSteer turns the wheel to
    // half of kWheelLock.
    SteeringWheel::wheelAngle =
        command.steer / CarController::kMaxSteer * CarController::kWheelLock;
    if (command.shift) {
        driver.ReverseButton();
    }
}

// Closes the current run, including one that failed before any drive began, which is why the
// controls may not exist yet. The index moves on here, so it must be called once per level.
void Autopilot::end_level() {
    if (General::Instance) {
        apply(DriveCommand{});
    }
    run_.wall_seconds = wall_now() - wall_started_;
    if (run_.closest > 1e8f) {
        run_.closest = 0.0f;
    }
    runs_.push_back(run_);
    if (on_level) {
        on_level(run_);
    }
    ++index_;
    // Only a finished level lingers; after any other end the next late_update() already moves on.
    linger_until_ = engine().time().time() + (run_.finished ? kLinger : 0.0);
    state_ = State::Lingering;
}

KB_REGISTER_COMPONENT(Autopilot) {}

}  // namespace kb
