#pragma once
// The autopilot: plays levels of the gameplay scene one after another, each driven along the
// route in its layout file by a RouteFollower through the player's own controls: the
// accelerator and brake flags of the driving controls, the on-screen steering wheel's angle
// and the reverse button. It never touches the car's physics. For each level it notes whether
// the level was finished without touching a barrier, the game time, the closest the car came
// to a barrier and how much of the car stood in the bay.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autopilot/autopilot_report.h"
#include "app/autopilot/route_follower.h"
#include "engine/core/component.h"
#include "levels/level_footprint.h"

namespace kb {

class CarController;
class GameManager;

class Autopilot : public Component {
    KB_COMPONENT(Autopilot)
  public:
    // Time a player sees the completion panel before the next level opens (game seconds).
    static constexpr double kLinger = 1.0;

    std::vector<int> levels;  // to play, in order
    // Routes to drive in place of the layouts' own, by level (a planner's, for example).
    std::map<int, std::vector<RoutePoint>> routes;
    // The player's "Show me": the level manager never hears of the drive, so its end is read
    // from the car (held still by a barrier, or parked and let go by the finish bay), and the
    // drive stops when the demonstration is called off (a retry or the menu from the pause
    // panel).
    bool demo = false;
    // A player's own layout, played where `levels` names level 0 (in the gameplay scene's
    // own-layout slot), driven along routes[0] or its own route.
    std::optional<LevelLayout> own_layout;
    std::function<void(const LevelRun&)> on_level;              // after each level
    std::function<void(const std::vector<LevelRun>&)> on_done;  // after the last

    void late_update() override;

    const std::vector<LevelRun>& runs() const { return runs_; }
    bool done() const { return state_ == State::Done; }

    // The time limit of a route: half as long again as its plan, and 15 s to spare.
    static double time_limit(float planned_seconds) { return 1.5 * planned_seconds + 15.0; }

  private:
    enum class State { Next, Loading, Driving, Lingering, Done };
    void start_level();
    void begin_drive();
    void drive();
    void end_level();
    void apply(const DriveCommand& command);

    State state_ = State::Next;
    std::size_t index_ = 0;
    int loads_before_ = 0;
    LevelLayout layout_;
    std::optional<RouteFollower> follower_;
    std::vector<Footprint> barriers_;
    LevelRun run_;
    double started_ = 0.0;
    double linger_until_ = 0.0;
    double wall_started_ = 0.0;
    bool reached_ = false;
    Ref<GameManager> manager_;
    Ref<CarController> car_;
    Ref<GameObject> finish_camera_;
    std::vector<LevelRun> runs_;
};

}  // namespace kb
