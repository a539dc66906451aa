#pragma once
// A camera on a scene object, looking along the object's +z with +y up. Of the cameras
// that are enabled and whose object is active in hierarchy, the one activated most recently
// draws the view; so switching on a finish camera takes over from the chase camera, and
// switching it off again hands the view back.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class Camera : public Component {
    KB_COMPONENT(Camera)
  public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;       // metres
    float far_clip = 1000.0f;     // metres

    // The camera that draws the view, or null if none is active.
    static Camera* current(const Engine& engine);

    Mat4 view_matrix() const;
    Mat4 projection_matrix(float aspect) const;
    // Order of activation; larger is more recent.
    unsigned long activation() const { return activation_; }

    void on_enable() override;

  private:
    unsigned long activation_ = 0;
};

// The view matrix (world to GL eye space) of an eye at `position` turned by `rotation`.
Mat4 view_from_pose(const Vec3& position, const Quat& rotation);

}  // namespace kb
