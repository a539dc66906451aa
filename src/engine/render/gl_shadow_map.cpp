#include "engine/render/gl_shadow_map.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace kb {

GlShadowMap::GlShadowMap(int size) : size_(size) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Lookups stay on the map's edge texels (OpenGL ES has no border colour); the scene
    // shader counts what lies beyond the edge as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // Depth only. OpenGL ES has glDrawBuffers but no glDrawBuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlShadowMap::~GlShadowMap() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

void GlShadowMap::fit(const Vec3& camera_position, const Vec3& camera_forward,
                      const Vec3& sun_direction, float distance) {
    const float radius = 0.5f * distance;
    Vec3 flat_forward(camera_forward.x, 0.0f, camera_forward.z);
    flat_forward = glm::length(flat_forward) > 1e-4f ? glm::normalize(flat_forward) : Vec3(0);
    // Centred a little ahead of the camera, where the view is.
    const Vec3 centre = camera_position + flat_forward * (radius * 0.8f);
    const Vec3 dir = glm::normalize(sun_direction);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const float depth = radius + 150.0f;
    Mat4 view = glm::lookAt(Vec3(0.0f), dir, up);
    // Move the centre in whole texels of the light's view.
    const float texel = 2.0f * radius / static_cast<float>(size_);
    Vec4 c = view * Vec4(centre, 1.0f);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const Mat4 projection = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                       -c.z - depth, -c.z + depth);
    view_projection_ = projection * view;
}

Mat4 GlShadowMap::texture_matrix() const {
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    return bias * view_projection_;
}

void GlShadowMap::begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace kb
