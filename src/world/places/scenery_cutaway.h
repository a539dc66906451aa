#pragma once
// Keeps a place's tall scenery out of the way of the view: every frame, each tall piece (a
// building, a stack of containers, a crane, a lamp post) that stands across the line from the
// camera drawing the frame to the player's car, or to the finish bay, is hidden until the line
// is clear again. A chase camera high behind the car then looks past the roofs between them.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

class SceneryCutaway : public Component {
    KB_COMPONENT(SceneryCutaway)
  public:
    struct Piece {
        Ref<GameObject> object;
        Vec3 lo{0.0f};  // its drawn box in the world
        Vec3 hi{0.0f};
    };
    std::vector<Piece> pieces;
    bool has_bay = false;
    Vec3 bay{0.0f};  // the finish bay's middle, in the world

    // The children of `root` whose drawn parts reach higher than `min_top` metres, each with
    // its drawn box; parts named "Ceiling..." face down and never hide anything, and are left.
    static std::vector<Piece> tall_pieces(const GameObject& root, float min_top);
    // Whether the segment from `a` to `b` passes through the box.
    static bool crosses(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi);

    void late_update() override;

  private:
    Ref<GameObject> player_;
};

}  // namespace kb
