#pragma once
// Proves a player's own layout for the editor: the route planner finds a way to park (on a
// worker thread, so the frames go on while it searches), then the autopilot drives that
// route in the gameplay scene through the real physics, and the editor opens again with the
// layout proven (its route and par time) or with the reason it is not.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "editor/editor_screen.h"
#include "engine/core/component.h"
#include "planner/route_planner.h"

namespace kb {

class OwnLevelProver : public Component {
    KB_COMPONENT(OwnLevelProver)
  public:
    ~OwnLevelProver() override;
    // Makes the editor's "Prove" start a prover in the editor's engine.
    static void install();

    void begin(const LevelLayout& layout,
               std::function<void(std::vector<RoutePoint>, float, std::string)> done);
    void update() override;

  private:
    struct Planning {
        std::atomic<bool> finished{false};
        plan::PlanResult result;
    };
    void plan_from(std::size_t first_attempt);
    void drive(const plan::PlanResult& plan);
    void finish(std::vector<RoutePoint> route, float seconds, std::string why);

    LevelLayout layout_;
    std::function<void(std::vector<RoutePoint>, float, std::string)> done_;
    std::shared_ptr<Planning> planning_;
    std::thread worker_;
    bool driving_ = false;
};

}  // namespace kb
