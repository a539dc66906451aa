#pragma once
// The sun's depth map: a square depth texture rendered from the sun over the part of the
// world near the camera, sampled with hardware comparison. Backend-only header.
#include "engine/render/gl_api.h"

#include "engine/core/math_types.h"

namespace kb {

class GlShadowMap {
  public:
    explicit GlShadowMap(int size = 2048);
    GlShadowMap(const GlShadowMap&) = delete;
    GlShadowMap& operator=(const GlShadowMap&) = delete;
    ~GlShadowMap();

    // Chooses the light's view: an orthographic box along `sun_direction` around the part of
    // the view within `distance` of the camera, moved in whole texels so that shadow edges do
    // not crawl as the camera moves.
    void fit(const Vec3& camera_position, const Vec3& camera_forward, const Vec3& sun_direction,
             float distance);
    const Mat4& light_view_projection() const { return view_projection_; }
    // From world space to the map's texture coordinates and depth (0..1).
    Mat4 texture_matrix() const;

    void begin();  // binds the framebuffer and clears the depth
    GLuint texture() const { return texture_; }
    int size() const { return size_; }

  private:
    int size_;
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
    Mat4 view_projection_{1.0f};
};

}  // namespace kb
