#pragma once
// Conversions between the game's maths types and the physics backend's. Both use metres,
// y up and right-handed axes, so only the storage differs.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math_types.h"

namespace kb::physics_detail {

inline btVector3 to_bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 to_vec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat to_quat(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform to_bt(const Vec3& position, const Quat& rotation) {
    return btTransform(to_bt(rotation), to_bt(position));
}

}  // namespace kb::physics_detail
