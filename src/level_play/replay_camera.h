#pragma once
// The instant replay's camera: it frames the player's car and the object the replay is
// about (the barrier touched, or the bay) as tightly as the picture allows, both wholly in
// view, below the replay's banner. It looks down on them from behind the car, a little to
// one side, so the object shows beyond it; when the car would hide the object from there, it
// looks from the object's side away from the car instead. The direction is chosen once, when
// the replay starts, from where the car ended; after that the camera keeps the same
// direction and moves in and out so that both stay framed as the car comes along its
// recorded way. Of a long object (a wall, a kerb) only the part near the contact is framed.
// The replay of the way into the bay looks from behind the car, whose bay is under it.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

// A box in the world: a box of `half` half-size round `centre`, in the frame `world` places.
struct WorldBox {
    Mat4 world{1.0f};
    Vec3 centre{0.0f};
    Vec3 half{0.5f};

    Vec3 world_centre() const;
    std::array<Vec3, 8> corners() const;
};

// The box of an object's box collider (searched among its children too when
// `in_children`); a 1 m box round the object's position without one.
WorldBox box_of(const GameObject& object, bool in_children);

// The part of `box` within `reach` of the point of it nearest to `point`, along each of its
// sides: the whole of a small box, a stretch of a long one.
WorldBox part_near(const WorldBox& box, const Vec3& point, float reach);

// Whether the straight line from `eye` to `target` passes through `blocker`.
bool hides(const Vec3& eye, const Vec3& target, const WorldBox& blocker);

// Where the replay camera stands and what it looks at.
struct ReplayShot {
    Vec3 eye{0.0f};
    Vec3 target{0.0f};
};

// The part of the picture the framed pair must keep to, in the picture's -1..1 coordinates
// (x to the right, y up): clear of the edges, and below the banner at the top.
struct ReplayWindow {
    float left = -0.84f;
    float right = 0.84f;
    float bottom = -0.84f;
    float top = 0.30f;  // the banner ends above this on screens from 4:3 to 21:9
};

// The direction the replay camera looks along (unit length, downwards): from the car's side
// of the pair, or from the object's side when `far_side`; to the left of straight on when
// `to_left`, else to the right.
Vec3 replay_look(const Vec3& car, const Vec3& car_forward, const Vec3& subject, bool far_side,
                 bool to_left);

// The nearest shot looking along `look` that holds every point inside `window`, for a camera
// of `fov_degrees` vertical field of view on a picture `aspect` times as wide as high.
ReplayShot fit_shot(const std::vector<Vec3>& points, const Vec3& look, float fov_degrees,
                    float aspect, const ReplayWindow& window = {});

// The look of a replay of `car` (heading along `car_forward`) and `subject`: the first of
// the car's side to the left, the car's side to the right, the object's side to the left and
// to the right, from which the car does not hide the object; the object's side to the left
// when it hides it from everywhere. `far_side` tells which side was taken.
Vec3 choose_replay_look(const WorldBox& car, const Vec3& car_forward, const WorldBox& subject,
                        float fov_degrees, float aspect, bool* far_side = nullptr);

class ReplayCamera : public Component {
    KB_COMPONENT(ReplayCamera)
  public:
    Ref<GameObject> car;      // the player's car
    Ref<GameObject> subject;  // the object touched, or the bay

    // Takes aim at a car and an object, and chooses the direction to look from.
    void aim(GameObject& car_object, GameObject* subject_object);
    bool far_side() const { return far_side_; }

    void late_update() override;

  private:
    float aspect() const;
    float field_of_view() const;

    Vec3 look_{0.0f, -0.5f, 0.85f};
    WorldBox subject_box_;  // the part of the object framed, fixed when the replay starts
    bool has_subject_ = false;
    bool far_side_ = false;
};

}  // namespace kb
