/*
 * Draws two dashed lines on the ground along the path the car would reverse on. start() builds a
 * pool of hidden box segments once. late_update() shows or hides them with the reverse gear and
 * the player's switch, and places each one from two points given by path_point(). The segments are
 * placed in world coordinates, so they are set again every frame while shown.
 */
#include "vehicle_controls/reverse_guide.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "vehicle_controls/car_controller.h"

namespace kb {

bool ReverseGuide::enabled = true;

Vec2 ReverseGuide::path_point(float s, float offset, float steer, float base) {
    // The rear axle moves along a circle of radius wheelbase / tan(steer); reversing runs
    // it backwards. Straight on, the circle is a line.
    const float k = base > 0.0f ? std::tan(glm::radians(steer)) / base : 0.0f;
    // The angle turned after s metres. Steered 30 degrees on a 2.6 m base, k is 0.222 (a radius of
    // 4.5 m); at s = 3, a is 0.67 and the centre lies near (0.96, -2.78), so a positive steer
    // bends the path to the right.
    const float a = k * s;
    Vec2 centre;
    // Almost straight, k is too small to divide by.
    if (std::fabs(k) < 1e-4f) {
        centre = {0.0f, -s};
    } else {
        centre = {(1.0f - std::cos(a)) / k, -std::sin(a) / k};
    }
    const Vec2 right{std::cos(a), std::sin(a)};
    return centre + offset * right;
}

void ReverseGuide::start() {
    auto mesh = Mesh::box();
    for (int line = 0; line < 2; ++line) {
        for (int i = 0; i < kSegments; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(kSegments - 1);
            Material paint = Material::colored(
                Vec4(glm::mix(Vec3(1.0f, 0.55f, 0.1f), Vec3(0.35f, 0.85f, 1.0f), f), 0.9f));
            paint.lit = false;
            GameObject& seg = engine().create_object("GuideLine" + std::to_string(line) + "_" +
                                                     std::to_string(i));
            auto& r = seg.add_component<MeshRenderer>(mesh, paint);
            r.cast_shadows = false;
            seg.set_active(false);
            // Stored line by line, the order late_update() relies on: segment 3 of the second line
            // is entry 13.
            segments_.push_back(seg.ref());
        }
    }
}

void ReverseGuide::show(bool on) {
    // Segments are switched only on a change, so the call each frame costs little.
    if (on == shown_) {
        return;
    }
    shown_ = on;
    for (const Ref<GameObject>& seg : segments_) {
        if (seg) {
            seg->set_active(on);
        }
    }
}

void ReverseGuide::late_update() {
    const bool wanted = enabled && CarController::reverse;
    show(wanted);
    if (!wanted) {
        return;
    }
    const float steer = car && car->frontWheel ? car->frontWheel->steer_angle : 0.0f;
    const Transform& t = transform();
    const float step = length / static_cast<float>(kSegments);
    for (int line = 0; line < 2; ++line) {
        const float offset = (line == 0 ? -0.5f : 0.5f) * trackWidth;
        for (int i = 0; i < kSegments; ++i) {
            GameObject* seg = segments_[static_cast<std::size_t>(line * kSegments + i)].get();
            if (seg == nullptr) {
                continue;
            }
            const float s0 = step * static_cast<float>(i);
            const Vec2 a = path_point(s0, offset, steer, wheelbase);
            // Each segment fills 0.8 of its step, which leaves the gaps: by default 0.48 m painted
            // out of every 0.6 m.
            const Vec2 b = path_point(s0 + step * 0.8f, offset, steer, wheelbase);
            const Vec2 mid = 0.5f * (a + b);
            // The path starts at zero, so it is moved back by the overhang to begin behind the
            // car.
            const Vec3 local{mid.x, 0.0f, mid.y - rearOverhang};
            Vec3 world = t.transform_point(local);
            // A fixed height keeps the marks level when the car pitches or rolls.
            world.y = groundHeight;
            const Vec3 along = t.transform_direction(Vec3(b.x - a.x, 0.0f, b.y - a.y));
            const float yaw = glm::degrees(std::atan2(along.x, along.z));
            seg->transform().set_position(world);
            seg->transform().set_euler_angles({0.0f, yaw, 0.0f});
            seg->transform().set_local_scale({0.1f, 0.01f, glm::length(b - a)});
        }
    }
}

void ReverseGuide::on_disable() {
    // Hides the lines here because they are objects of their own and would not go with this
    // component.
    show(false);
}

KB_REGISTER_COMPONENT(ReverseGuide) {
    c.class_field("enabled", &ReverseGuide::enabled, true)
        .field("car", &ReverseGuide::car)
        .field("shown",
               [](const ReverseGuide& g) { return g.shown() ? std::string("true") : "false"; });
}

}  // namespace kb
