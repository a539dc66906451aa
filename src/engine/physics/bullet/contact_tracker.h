#pragma once
// Which colliders touch which, step to step. After each step the tracker reads the contact
// manifolds: a pair counts as starting to touch when one of its points reaches zero distance,
// and stays touching while the backend keeps any point for it, so resting contacts that
// hover about zero never raise their hooks twice.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision.h"

namespace kb::physics_detail {

struct ColliderRecord;

// A pair that started touching in the last step. `a` is the first body of its manifold.
struct StartedContact {
    ColliderRecord* a = nullptr;
    ColliderRecord* b = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal_on_b{0, 1, 0};  // from b toward a
    float impulse = 0.0f;
};

class ContactTracker {
  public:
    // Reads the manifolds after a step: appends the pairs that started touching (in manifold
    // order, so the same step gives the same order) and the points for drawing.
    void scan(btCollisionDispatcher& dispatcher, std::vector<StartedContact>& started,
              std::vector<ContactPoint>& debug);
    void clear() { touching_.clear(); }

  private:
    struct Key {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.low * 0x9E3779B97F4A7C15ull ^ k.high);
        }
    };
    std::unordered_set<Key, KeyHash> touching_;
    std::unordered_set<Key, KeyHash> next_;
};

// Raises the trigger and collision hooks of the pairs that started touching.
void deliver_hooks(const std::vector<StartedContact>& started);

}  // namespace kb::physics_detail
