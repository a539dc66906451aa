#pragma once
// The maths types of the game world: metres, degrees in every public value, y up, +z
// forward, +x right. The functions on them are in engine/core/math.h; this header alone is
// what most of the game needs, and it changes far less often.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

}  // namespace kb
