/*
 * Finds where a wheel's sphere, moving along a straight path, first touches ground. The quick way
 * gathers nearby objects from the broadphase and, if they are few and all boxes or triangle
 * meshes, sweeps the sphere against their triangles in each object's own frame, keeping the
 * earliest hit in world space. It returns false when it cannot answer, which differs from true
 * with no hit; the caller then turns to the general way, Bullet's convex sweep with the same
 * steepness limit. Both report the hit as a fraction of the path.
 */
#include "engine/physics/bullet/wheel_ground_query.h"

#include <cmath>

#include "engine/physics/bullet/closest_query.h"
#include "engine/physics/bullet/records.h"

namespace kb::physics_detail {

namespace {

// Smallest t in [0, 1] with |p + d t - c|^2 = r^2, entering the sphere.
bool ray_sphere(const btVector3& p, const btVector3& d, const btVector3& c, btScalar r,
                btScalar& t) {
    // Solves a t^2 + 2 b t + cc = 0, with b already halved. A start 5 from the centre, moving 4
    // straight at it with r = 1, gives a = 16, b = -20, cc = 24 and disc = 16, so t = (20 - 4) /
    // 16 = 1: a touch just at the end.
    const btVector3 m = p - c;
    const btScalar a = d.dot(d);
    const btScalar b = m.dot(d);
    const btScalar cc = m.dot(m) - r * r;
    if (a <= 0 || b > 0) {
        return false;  // not moving, or moving away
    }
    const btScalar disc = b * b - a * cc;
    if (disc < 0) {
        return false;
    }
    // The smaller root is the entry. From a start inside the sphere it is negative, so that case
    // is refused. t is written even then, so callers must check the result first.
    t = (-b - std::sqrt(disc)) / a;
    return t >= 0 && t <= 1;
}

// Smallest t in [0, 1] at which the moving point p + d t comes within r of segment [a, b].
bool ray_capsule_side(const btVector3& p, const btVector3& d, const btVector3& a,
                      const btVector3& b, btScalar r, btScalar& t) {
    const btVector3 e = b - a;
    const btScalar ee = e.dot(e);
    // An edge of no length has no direction to divide by; the corner test covers it.
    if (ee <= 0) {
        return false;
    }
    // Work across the edge: remove the parts along it.
    const btVector3 m = p - a;
    // What remains is a circle problem in the plane across the edge: for an edge along x, a motion
    // of (3, -2, 0) becomes (0, -2, 0).
    const btVector3 dp = d - e * (d.dot(e) / ee);
    const btVector3 mp = m - e * (m.dot(e) / ee);
    const btScalar qa = dp.dot(dp);
    const btScalar qb = mp.dot(dp);
    const btScalar qc = mp.dot(mp) - r * r;
    // Motion parallel to the edge leaves qa at zero, and then only a corner can be met first.
    if (qa <= 0 || qb > 0) {
        return false;
    }
    const btScalar disc = qb * qb - qa * qc;
    if (disc < 0) {
        return false;
    }
    const btScalar hit = (-qb - std::sqrt(disc)) / qa;
    if (hit < 0 || hit > 1) {
        return false;
    }
    const btScalar along = (m + d * hit).dot(e) / ee;
    if (along < 0 || along > 1) {
        return false;  // past an end: the corner there answers instead
    }
    t = hit;
    return true;
}

btVector3 closest_on_segment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 e = b - a;
    const btScalar ee = e.dot(e);
    // The clamp keeps the answer between the ends, and a segment of no length answers with a.
    const btScalar s = ee > 0 ? btClamped((p - a).dot(e) / ee, btScalar(0), btScalar(1)) : 0;
    return a + e * s;
}

bool inside_triangle(const btVector3& p, const btVector3 v[3], const btVector3& n) {
    for (int i = 0; i < 3; ++i) {
        const btVector3& a = v[i];
        const btVector3& b = v[(i + 1) % 3];
        if ((b - a).cross(p - a).dot(n) < 0) {
            return false;
        }
    }
    return true;
}

// Distance from p to the triangle.
btScalar distance_to_triangle(const btVector3& p, const btVector3 v[3], const btVector3& n) {
    // n must have unit length, since it serves both to drop p onto the plane and to measure its
    // height.
    const btVector3 onto = p - n * (p - v[0]).dot(n);
    if (inside_triangle(onto, v, n)) {
        return std::fabs((p - v[0]).dot(n));
    }
    btScalar best = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, (p - closest_on_segment(p, v[i], v[(i + 1) % 3])).length());
    }
    return best;
}

}  // namespace

// The outputs for fraction, point and normal are written only on a hit. A false result with
// starts_inside set means the sphere overlaps the triangle at the start, so there is no first
// touch to report.
bool sweep_sphere_triangle(const btVector3& from, const btVector3& to, btScalar radius,
                           const btVector3 v[3], btScalar& fraction, btVector3& point,
                           btVector3& normal, bool& starts_inside) {
    starts_inside = false;
    btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
    // The cross product's length is twice the area, so this drops areas below 5e-7, before
    // normalizing would divide by almost nothing.
    if (n.length2() < btScalar(1e-12)) {
        return false;  // a sliver with no face
    }
    n.normalize();
    if ((from - v[0]).dot(n) < 0) {
        n = -n;  // both sides count: face the side the sphere starts on
    }
    // This comes before the sweeps because they accept only touches ahead of the start and would
    // take an overlap for a miss.
    if (distance_to_triangle(from, v, n) < radius) {
        starts_inside = true;
        return false;
    }
    const btVector3 d = to - from;
    bool found = false;
    // Valid fractions end at 1, so the first touch found replaces this.
    btScalar best = 2;
    // The face.
    const btScalar speed = d.dot(n);
    if (speed < 0) {
        // The centre stops one radius short of the plane: from height 1 with radius 0.4 and a drop
        // of 0.8 along the path, t = 0.6 / 0.8 = 0.75.
        const btScalar t = ((from - v[0]).dot(n) - radius) / -speed;
        const btVector3 touch = from + d * t - n * radius;
        if (t >= 0 && t <= 1 && inside_triangle(touch, v, n)) {
            best = t;
            point = touch;
            normal = n;
            found = true;
        }
    }
    if (!found) {
        // Edges, then corners: only where the face was missed can they come first.
        for (int i = 0; i < 3; ++i) {
            btScalar t = 0;
            if (ray_capsule_side(from, d, v[i], v[(i + 1) % 3], radius, t) && t < best) {
                best = t;
                point = closest_on_segment(from + d * t, v[i], v[(i + 1) % 3]);
                found = true;
            }
        }
        for (int i = 0; i < 3; ++i) {
            btScalar t = 0;
            if (ray_sphere(from, d, v[i], radius, t) && t < best) {
                best = t;
                point = v[i];
                found = true;
            }
        }
        if (found) {
            // At the touch the centre is exactly one radius from the point, so dividing by the
            // radius gives a unit normal.
            normal = (from + d * best - point) / radius;
        }
    }
    if (found) {
        fraction = best;
    }
    return found;
}

namespace {

// The objects whose bounds meet the path's.
struct PathNeighbours : btBroadphaseAabbCallback {
    static constexpr int kMost = 8;  // more than this: leave it to the general sweep
    SolidOthers solid;
    const btCollisionObject* found[kMost] = {};
    int count = 0;

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!query_reaches(*proxy) || !solid.accepts(*object)) {
            return true;
        }
        // The count runs on past the array's end while the writes stop, so the caller can tell too
        // many objects from exactly eight.
        if (count < kMost) {
            found[count] = object;
        }
        ++count;
        return count <= kMost;
    }
};

// The closest ground under a wheel: own body, triggers and walls are looked past.
struct GroundFilter : SolidOthers {
    btVector3 up;
    btScalar ground_dot;

    bool keeps(const btCollisionWorld::LocalConvexResult& hit, bool normal_in_world) const {
        const btVector3 normal =
            normal_in_world
                ? hit.m_hitNormalLocal
                : hit.m_hitCollisionObject->getWorldTransform().getBasis() * hit.m_hitNormalLocal;
        // With a limit of 0.2, a 60 degree slope scores 0.5 and is kept, while an upright wall
        // scores 0 and is passed over.
        return normal.dot(up) >= ground_dot;
    }
};

// Collects the nearest ground among a mesh's triangles. The path, up and the resulting hit are all
// in the mesh's own frame.
struct TriangleSweep : btTriangleCallback {
    btVector3 from, to, up;
    btScalar radius = 0, ground_dot = 0;
    WheelGroundHit hit;
    bool gave_up = false;

    void processTriangle(btVector3* triangle, int /*part*/, int index) override {
        btScalar t = 0;
        btVector3 point, normal;
        bool inside = false;
        if (sweep_sphere_triangle(from, to, radius, triangle, t, point, normal, inside)) {
            // Steepness is checked for each triangle before its fraction counts, so a wall met
            // earlier does not hide ground met later.
            if (normal.dot(up) >= ground_dot && (!hit.hit || t < hit.fraction)) {
                hit.hit = true;
                hit.fraction = t;
                hit.point = point;
                hit.normal = normal;
                hit.triangle = index;
            }
        } else if (inside) {
            // One overlapping triangle, even a steep one, is enough to hand the wheel to the
            // general sweep.
            gave_up = true;
        }
    }
};

}  // namespace

void general_wheel_sweep(const btCollisionWorld& world, const btCollisionObject* self,
                         const btVector3& from, const btVector3& to, btScalar radius,
                         const btVector3& up, btScalar ground_dot, WheelGroundHit& out) {
    out = WheelGroundHit{};
    btSphereShape sphere(radius);
    ClosestSweepQuery<GroundFilter> sweep(from, to, GroundFilter{{self}, up, ground_dot});
    // Neither end needs a rotation, as a sphere is the same whichever way it is turned.
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                          btTransform(btQuaternion::getIdentity(), to), sweep);
    if (!sweep.hasHit()) {
        return;
    }
    out.hit = true;
    out.fraction = sweep.m_closestHitFraction;
    out.point = sweep.m_hitPointWorld;
    out.normal = sweep.m_hitNormalWorld;
    out.object = sweep.m_hitCollisionObject;
    out.triangle = sweep.child();
}

namespace {

// A path in an object's own frame.
struct LocalPath {
    btVector3 from, to, up, low, high;
    LocalPath(const btTransform& place, const btVector3& world_from, const btVector3& world_to,
              const btVector3& world_up, btScalar pad) {
        // Moving the path into the object's frame spares transforming every triangle. Rotation and
        // translation keep lengths, so a fraction found here holds in the world too.
        const btTransform into = place.inverse();
        from = into * world_from;
        to = into * world_to;
        // A direction takes no translation, and the transpose of a rotation is its inverse.
        up = place.getBasis().transpose() * world_up;
        low = from;
        high = from;
        low.setMin(to);
        high.setMax(to);
        low -= btVector3(pad, pad, pad);
        high += btVector3(pad, pad, pad);
    }
};

// A box with its margin inside, as the general sweep sees it: the inner box rounded by the
// margin, so the tyre meets it where a sphere of its radius plus the margin meets the inner
// box. The first touch counts, and only if it is ground (a kerb's side keeps the whole kerb
// out of it, as in the general sweep).
bool sweep_box(const btBoxShape& box, const LocalPath& path, btScalar radius, btScalar ground_dot,
               WheelGroundHit& hit, bool& gave_up) {
    // With a half extent of 0.5 and a margin of 0.04 the inner half is 0.46. A tyre of radius 0.3
    // is swept as 0.34, so it meets a face at 0.8 from the box's centre, the same as 0.5 + 0.3.
    const btVector3 h = box.getHalfExtentsWithoutMargin();
    const btScalar margin = box.getMargin();
    // The corner's number holds its signs: bit 0 for x, bit 1 for y, bit 2 for z, set when
    // positive. Corner 5 is (+, -, +).
    const btVector3 corner[8] = {{-h.x(), -h.y(), -h.z()}, {h.x(), -h.y(), -h.z()},
                                 {-h.x(), h.y(), -h.z()},  {h.x(), h.y(), -h.z()},
                                 {-h.x(), -h.y(), h.z()},  {h.x(), -h.y(), h.z()},
                                 {-h.x(), h.y(), h.z()},   {h.x(), h.y(), h.z()}};
    // Two triangles for each face, by corner.
    static constexpr int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                          {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                          {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    bool found = false;
    btScalar best = 2;
    btVector3 best_point, best_normal;
    // The corners of each triangle wind so that its cross product points out of the box: for {4,
    // 5, 6} it is x cross y, which is +z.
    for (const auto& face : kFaces) {
        const btVector3 triangle[3] = {corner[face[0]], corner[face[1]], corner[face[2]]};
        btScalar t = 0;
        btVector3 point, normal;
        bool inside = false;
        if (sweep_sphere_triangle(path.from, path.to, radius + margin, triangle, t, point, normal,
                                  inside)) {
            if (t < best) {
                best = t;
                // The touch found lies on the inner box; one margin along the normal brings it to
                // the rounded surface.
                best_point = point + normal * margin;
                best_normal = normal;
                found = true;
            }
        } else if (inside) {
            // Tells the caller that this false means no answer, not a miss.
            gave_up = true;
            return false;
        }
    }
    if (!found || best_normal.dot(path.up) < ground_dot) {
        return false;
    }
    hit.hit = true;
    hit.fraction = best;
    hit.point = best_point;
    hit.normal = best_normal;
    hit.triangle = -1;
    return true;
}

}  // namespace

bool wheel_ground_query(const btCollisionWorld& world, const btCollisionObject* self,
                        const btVector3& from, const btVector3& to, btScalar radius,
                        const btVector3& up, btScalar ground_dot, WheelGroundHit& out) {
    out = WheelGroundHit{};
    btVector3 low = from;
    btVector3 high = from;
    low.setMin(to);
    high.setMax(to);
    low -= btVector3(radius, radius, radius);
    high += btVector3(radius, radius, radius);
    PathNeighbours neighbours;
    neighbours.solid.self = self;
    const_cast<btCollisionWorld&>(world).getBroadphase()->aabbTest(low, high, neighbours);
    // This must come before the loops below, which would otherwise read past the end of the array.
    if (neighbours.count > PathNeighbours::kMost) {
        return false;
    }
    for (int i = 0; i < neighbours.count; ++i) {
        const int type = neighbours.found[i]->getCollisionShape()->getShapeType();
        // One unknown shape refuses the whole query, since it might be the nearest ground.
        if (type != TRIANGLE_MESH_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) {
            return false;  // a shape this query does not know
        }
    }
    for (int i = 0; i < neighbours.count; ++i) {
        const btCollisionObject& object = *neighbours.found[i];
        const btTransform& place = object.getWorldTransform();
        const LocalPath path(place, from, to, up, radius);
        WheelGroundHit hit;
        bool gave_up = false;
        if (object.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            sweep_box(*static_cast<const btBoxShape*>(object.getCollisionShape()), path, radius,
                      ground_dot, hit, gave_up);
        } else {
            TriangleSweep sweep;
            sweep.from = path.from;
            sweep.to = path.to;
            sweep.up = path.up;
            sweep.radius = radius;
            sweep.ground_dot = ground_dot;
            static_cast<const btBvhTriangleMeshShape*>(object.getCollisionShape())
                ->processAllTriangles(&sweep, path.low, path.high);
            hit = sweep.hit;
            gave_up = sweep.gave_up;
        }
        if (gave_up) {
            // An earlier object may already have filled the output, so it means nothing when the
            // result is false.
            return false;
        }
        // Fractions from different objects' frames compare directly, as they all measure the same
        // path.
        if (hit.hit && (!out.hit || hit.fraction < out.fraction)) {
            out = hit;
            // The point takes the full transform, the normal only its rotation.
            out.point = place * hit.point;
            out.normal = place.getBasis() * hit.normal;
            out.object = &object;
        }
    }
    // An answer was reached, even if it is that there is no ground in reach.
    return true;
}

}  // namespace kb::physics_detail
