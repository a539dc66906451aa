// The places levels are set in: every level gets its place's scenery, the scenery adds nothing
// the car could touch (the layout's colliders are the same with it and without it), the night
// brings its lights and headlights and takes them away again, and in the garage no ceiling
// part faces a camera across its view of the car or the bay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cameras/high_view_fit.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "engine/render/sun_light.h"
#include "levels/level_file.h"
#include "world/layout_builder.h"
#include "world/places/place_scenery.h"
#include "world/places/scenery_cutaway.h"

namespace kb {
namespace {

// Each collider under `root` as text: its object's name, world place and size.
std::vector<std::string> colliders(const GameObject& root) {
    std::vector<std::string> out;
    const auto walk = [&](const auto& self, const GameObject& o) -> void {
        for (const Collider* c : o.get_components<Collider>()) {
            const Vec3 p = o.transform().position();
            std::string line = o.name() + " " + std::to_string(p.x) + " " + std::to_string(p.z);
            if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
                line += " " + std::to_string(box->size().x) + " " + std::to_string(box->size().z);
            }
            out.push_back(line);
        }
        for (const GameObject* child : o.children()) {
            self(self, *child);
        }
    };
    walk(walk, root);
    return out;
}

// Whether `o` is a part of a place's scenery.
bool in_scenery(const GameObject& o) {
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
        if (p->name() == "Scenery") {
            return true;
        }
    }
    return false;
}

GameObject& built_layout(Engine& engine, int level, const LevelLayout& layout,
                         const std::vector<GameObject*>& cars, bool with_place) {
    GameObject& root = build_layout(engine, level, layout, cars, with_place);
    root.set_active(true);
    return root;
}

TEST(PlaceScenery, EveryLevelGetsItsPlaceAndNoColliderFromIt) {
    for (int level = 1; level <= 50; ++level) {
        const LevelLayout layout = load_level_file(level_file_path(level), level);
        Engine engine;
        engine.add_system<PhysicsWorld>(engine);
        GameObject& bare = built_layout(engine, level, layout, {}, false);
        GameObject& placed = built_layout(engine, level, layout, {}, true);
        const GameObject* scenery = placed.find_child("Scenery");
        ASSERT_NE(scenery, nullptr) << "level " << level;
        EXPECT_EQ(bare.find_child("Scenery"), nullptr);
        EXPECT_TRUE(colliders(*scenery).empty()) << "level " << level;
        EXPECT_EQ(colliders(placed), colliders(bare)) << "level " << level;
        // Something is drawn, at a modest cost.
        long triangles = 0;
        int parts = 0;
        for (const MeshRenderer* r : engine.find_all<MeshRenderer>()) {
            if (in_scenery(r->game_object())) {
                triangles += static_cast<long>(r->mesh->indices.size() / 3);
                ++parts;
            }
        }
        EXPECT_GT(parts, 40) << "level " << level;
        EXPECT_LT(triangles, 40000) << "level " << level;
    }
}

TEST(PlaceScenery, TheNightLightsAndTheCarsHeadlightsComeAndGoWithTheLevel) {
    Engine engine;
    engine.add_system<PhysicsWorld>(engine);
    GameObject& sun = engine.create_object("Sun");
    auto& light = sun.add_component<SunLight>();
    const float day = light.intensity;
    GameObject& car = engine.create_object("Car");
    const LevelLayout layout = load_level_file(level_file_path(41), 41);
    GameObject& level = built_layout(engine, 41, layout, {&car}, true);
    GameObject* beams = car.find_child("Headlights");
    ASSERT_NE(beams, nullptr);
    EXPECT_TRUE(beams->active_in_hierarchy());
    EXPECT_LT(light.intensity, 0.5f * day) << "night";
    EXPECT_FALSE(light.shadows);
    int pools = 0;
    for (const MeshRenderer* r : engine.find_all<MeshRenderer>()) {
        pools += in_scenery(r->game_object()) && r->game_object().name() == "LightPool" ? 1 : 0;
    }
    EXPECT_GT(pools, 8) << "street lamps light the ground";
    // The headlights' light is one of the few the renderer takes, and the only one the night
    // adds while the car stands: the lamps are drawn pools, not lights.
    int lights = 0;
    for (const PointLight* l : engine.find_all<PointLight>()) {
        ++lights;
        EXPECT_EQ(l->game_object().name(), "HeadlightLight");
    }
    EXPECT_EQ(lights, 1);
    level.set_active(false);
    EXPECT_FALSE(beams->active_in_hierarchy());
    EXPECT_FLOAT_EQ(light.intensity, day) << "the day is back for the next level";
    EXPECT_TRUE(light.shadows);
}

// Whether the segment from `a` to `b` passes through the triangle (p0, p1, p2).
bool crosses(const Vec3& a, const Vec3& b, const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const Vec3 d = b - a;
    const Vec3 e1 = p1 - p0;
    const Vec3 e2 = p2 - p0;
    const Vec3 h = glm::cross(d, e2);
    const float det = glm::dot(e1, h);
    if (std::fabs(det) < 1e-9f) {
        return false;
    }
    const Vec3 s = a - p0;
    const float u = glm::dot(s, h) / det;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) / det;
    const float t = glm::dot(e2, q) / det;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f && t > 0.0f && t < 1.0f;
}

TEST(PlaceScenery, TheGarageCeilingNeverHidesTheCarOrTheBay) {
    struct Triangle {
        Vec3 p[3];
        Vec3 normal;
    };
    for (int level = 21; level <= 30; ++level) {
        const LevelLayout layout = load_level_file(level_file_path(level), level);
        ASSERT_EQ(layout.place, Place::Garage);
        Engine engine;
        engine.add_system<PhysicsWorld>(engine);
        built_layout(engine, level, layout, {}, true);
        std::vector<Triangle> ceiling;
        for (const MeshRenderer* r : engine.find_all<MeshRenderer>()) {
            const GameObject& o = r->game_object();
            if (o.name().rfind("Ceiling", 0) != 0) {
                continue;
            }
            const Mat4 m = o.transform().world_matrix();
            const auto& v = r->mesh->vertices;
            const auto& idx = r->mesh->indices;
            for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
                Triangle t;
                for (int k = 0; k < 3; ++k) {
                    t.p[k] = Vec3(m * Vec4(v[idx[i + static_cast<std::size_t>(k)]].position, 1));
                }
                t.normal = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
                ceiling.push_back(t);
            }
        }
        ASSERT_GT(ceiling.size(), 10u) << "level " << level << " has a ceiling";
        // The car wherever its route takes it, and the bay; seen from the behind view and the
        // high views behind each point of the route, and from the finish camera.
        std::vector<Vec3> targets = {layout.finish.zone.position + Vec3(0, 0.3f, 0),
                                     layout.start_position + Vec3(0, 0.8f, 0)};
        std::vector<Vec3> cameras = {layout.finish_camera};
        Vec3 last = layout.start_position;
        for (const RoutePoint& point : layout.route) {
            targets.push_back(point.position + Vec3(0, 0.8f, 0));
            const Vec3 along = point.position - last;
            if (glm::length(along) > 0.1f) {
                const Vec3 back = glm::normalize(Vec3(along.x, 0, along.z));
                for (const Vec2& view : {Vec2(10, 5), Vec2(14, 9), Vec2(8, 20), Vec2(12, 40)}) {
                    cameras.push_back(point.position - back * view.x + Vec3(0, view.y, 0));
                    cameras.push_back(point.position + back * view.x + Vec3(0, view.y, 0));
                }
            }
            last = point.position;
        }
        for (const Vec3& camera : cameras) {
            for (const Vec3& target : targets) {
                for (const Triangle& t : ceiling) {
                    // Only triangles facing the camera are drawn (the back faces are culled).
                    if (glm::dot(t.normal, camera - t.p[0]) <= 0.0f) {
                        continue;
                    }
                    EXPECT_FALSE(crosses(camera, target, t.p[0], t.p[1], t.p[2]))
                        << "level " << level << ": a ceiling triangle hides " << target.x << ", "
                        << target.z << " from the camera at " << camera.x << ", " << camera.y
                        << ", " << camera.z;
                }
            }
        }
    }
}

TEST(PlaceScenery, TallSceneryGivesWayToTheViewOfTheCarAndTheBay) {
    // The first level of each place, the car at points of its route, the camera high behind
    // it and low in front (as the chase views stand), and the finish camera.
    int hidden_anywhere = 0;
    for (const int level : {1, 11, 21, 31, 41}) {
        const LevelLayout layout = load_level_file(level_file_path(level), level);
        Engine engine;
        engine.add_system<PhysicsWorld>(engine);
        GameObject& car = engine.create_object("Car");
        car.set_tag("Player");
        GameObject& eye = engine.create_object("Eye");
        eye.add_component<Camera>();
        built_layout(engine, level, layout, {&car}, true);
        const auto* cutaway = engine.find_all<SceneryCutaway>().at(0);
        ASSERT_GT(cutaway->pieces.size(), 5u) << "level " << level;
        std::vector<std::pair<Vec3, Vec3>> views;  // camera, car
        Vec3 last = layout.start_position;
        for (const RoutePoint& point : layout.route) {
            const Vec3 along = point.position - last;
            if (glm::length(along) > 0.5f) {
                const Vec3 back = glm::normalize(Vec3(along.x, 0, along.z));
                for (const Vec2& view : {Vec2(10, 5), Vec2(14, 9), Vec2(20, 25), Vec2(30, 40)}) {
                    views.emplace_back(point.position - back * view.x + Vec3(0, view.y, 0),
                                       point.position);
                }
            }
            last = point.position;
        }
        views.emplace_back(layout.finish_camera, layout.start_position);
        // The high view the driving screen fits to the level at the start: far enough back
        // to show the bay, which can put it over the scenery behind the lot.
        std::vector<Vec3> corners;
        const Quat bay_turn = quat_from_euler({0.0f, layout.finish.zone.yaw, 0.0f});
        for (float x : {-0.5f, 0.5f}) {
            for (float z : {-0.5f, 0.5f}) {
                corners.push_back(layout.finish.zone.position +
                                  bay_turn * Vec3(x * layout.finish.zone.size.x, 0.0f,
                                                  z * layout.finish.zone.size.z));
            }
        }
        const float heading = layout.start_rotation.y;
        const HighView high =
            fit_high_view(layout.start_position, heading, corners, 60.0f, 16.0f / 9.0f, {12, 14});
        const Vec3 forward = quat_from_euler({0.0f, heading, 0.0f}) * Vec3(0, 0, 1);
        views.emplace_back(layout.start_position - forward * static_cast<float>(high.distance) +
                               Vec3(0, static_cast<float>(high.height), 0),
                           layout.start_position);
        // And farther and higher views from behind the start, over the scenery there.
        for (const float back : {20.0f, 30.0f, 40.0f, 50.0f}) {
            for (const float up : {15.0f, 25.0f, 35.0f}) {
                views.emplace_back(layout.start_position - forward * back + Vec3(0, up, 0),
                                   layout.start_position);
            }
        }
        int shown = 0;
        int ever_hidden = 0;
        for (const auto& [camera, at] : views) {
            eye.transform().set_position(camera);
            car.transform().set_position(at);
            engine.step(1.0f / 60.0f);
            shown = 0;
            for (const SceneryCutaway::Piece& piece : cutaway->pieces) {
                if (!piece.object->active_self()) {
                    continue;
                }
                ++shown;
                for (const Vec3& target : {at + Vec3(0, 0.3f, 0), at + Vec3(0, 1.5f, 0),
                                           layout.finish.zone.position + Vec3(0, 0.3f, 0)}) {
                    EXPECT_FALSE(SceneryCutaway::crosses(camera, target, piece.lo, piece.hi))
                        << "level " << level << ": " << piece.object->name() << " hides "
                        << target.x << ", " << target.z << " from " << camera.x << ", " << camera.y
                        << ", " << camera.z;
                }
            }
            // Only what is in the way goes: most of the place stays.
            EXPECT_GT(shown, static_cast<int>(cutaway->pieces.size()) / 2) << "level " << level;
            ever_hidden += static_cast<int>(cutaway->pieces.size()) - shown;
        }
        hidden_anywhere += ever_hidden;
    }
    EXPECT_GT(hidden_anywhere, 0) << "some view had scenery in its way, and it gave way";
}

TEST(PlaceScenery, ASegmentCrossesABoxOnlyWhereItPassesThroughIt) {
    const Vec3 lo{0, 0, 0};
    const Vec3 hi{2, 3, 2};
    struct Case {
        Vec3 a, b;
        bool crosses;
    };
    for (const Case& c : {Case{{-1, 1, 1}, {3, 1, 1}, true}, Case{{-1, 4, 1}, {3, 4, 1}, false},
                          Case{{-5, 1, 1}, {-1, 1, 1}, false}, Case{{1, 10, 1}, {1, 2, 1}, true},
                          Case{{-1, 5, -1}, {3, 5, 3}, false}, Case{{1, 1, 1}, {1, 1, 1}, true},
                          Case{{-3, 6, 1}, {3, 0.5f, 1}, true}}) {
        EXPECT_EQ(SceneryCutaway::crosses(c.a, c.b, lo, hi), c.crosses)
            << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    }
}

}  // namespace
}  // namespace kb
