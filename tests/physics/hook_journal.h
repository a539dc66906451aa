#pragma once
// A component that notes every trigger entry and collision start its object hears, for the
// physics hook tests. It can also run a hook of the test's own on each trigger entry.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"

namespace kb::test {

class HookJournal : public Component {
    KB_COMPONENT(HookJournal)
  public:
    struct Entry {
        std::string other_tag;
        std::string other_name;
        Collision collision;  // collisions only; pointers are not kept valid
    };

    void on_trigger_enter(Collider& other) override;
    void on_collision_enter(const Collision& collision) override;

    int triggers_with(const std::string& tag) const;
    int collisions_with(const std::string& tag) const;

    std::vector<Entry> triggers;
    std::vector<Entry> collisions;
    std::function<void(Collider&)> on_trigger;
};

}  // namespace kb::test
