#pragma once
// Proves a player's own layout for the editor: the editor plans a route (a slice a frame),
// then this drives that route with the autopilot in the gameplay scene through the real
// physics, and the editor opens again with the layout proven (its route and par time), with
// the reason it is not, or planning again with more careful settings after a failed drive.
#include <functional>

#include "editor/editor_screen.h"
#include "engine/core/component.h"
#include "planner/route_planner.h"

namespace kb {

class OwnLevelProver : public Component {
    KB_COMPONENT(OwnLevelProver)
  public:
    ~OwnLevelProver() override;
    // Gives the editor's "Prove" the autopilot's car to plan for and this drive of its plans.
    static void install();

    void begin(const LevelLayout& layout, const plan::PlanResult& plan,
               std::function<void(EditorScreen::ProvingDrive)> done);

  private:
    void finish(EditorScreen::ProvingDrive drive);

    LevelLayout layout_;
    std::function<void(EditorScreen::ProvingDrive)> done_;
};

}  // namespace kb
