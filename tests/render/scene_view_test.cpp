// What a frame draws, gathered from the scene, and how it is merged into batches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "engine/render/scene_batch.h"
#include "engine/render/scene_view.h"
#include "engine/render/sun_light.h"

namespace kb {
namespace {

GameObject& box(Engine& engine, const std::string& name, const Vec3& at, float alpha = 1.0f) {
    GameObject& o = engine.create_object(name);
    o.transform().set_position(at);
    o.add_component<MeshRenderer>(Mesh::box(), Material::colored({1, 1, 1, alpha}));
    return o;
}

TEST(SceneView, DrawsActiveRenderersOpaqueFirstThenSeeThroughFarToNear) {
    Engine engine;
    engine.create_object("Camera").add_component<Camera>();
    box(engine, "Near", {0, 0, 5});
    box(engine, "Hidden", {0, 0, 6}).set_active(false);
    box(engine, "Off", {0, 0, 7}).get_component<MeshRenderer>()->set_enabled(false);
    box(engine, "GlassNear", {0, 0, 3}, 0.5f);
    box(engine, "GlassFar", {0, 0, 30}, 0.5f);
    box(engine, "Far", {0, 0, 40});
    box(engine, "Invisible", {0, 0, 8}, 0.0f);
    GameObject& parent = engine.create_object("Parent");
    box(engine, "Child", {0, 0, 9}).set_parent(&parent);
    parent.set_active(false);

    const SceneView view = gather_scene_view(engine, 1.5f);
    ASSERT_TRUE(view.has_camera);
    std::vector<float> depths;
    std::vector<bool> transparent;
    for (const DrawItem& item : view.items) {
        depths.push_back(item.model[3].z);
        transparent.push_back(item.transparent);
    }
    EXPECT_EQ(depths, (std::vector<float>{5, 40, 30, 3}));
    EXPECT_EQ(transparent, (std::vector<bool>{false, false, true, true}));
}

TEST(SceneView, KeepsTheLightsNearestTheCameraAndTakesTheSceneSun) {
    Engine engine;
    GameObject& cam = engine.create_object("Camera");
    cam.add_component<Camera>();
    for (int i = 0; i < 12; ++i) {
        GameObject& l = engine.create_object("Lamp" + std::to_string(i));
        l.transform().set_position({0, 0, 10.0f * static_cast<float>(12 - i)});
        l.add_component<PointLight>(Vec3(1), 1.0f, 2.0f);
    }
    engine.find("Lamp11")->get_component<PointLight>()->set_enabled(false);
    SceneView view = gather_scene_view(engine, 1.0f);
    ASSERT_EQ(view.lights.size(), static_cast<std::size_t>(SceneView::kMaxLights));
    EXPECT_FLOAT_EQ(view.lights.front().position.z, 20.0f);  // Lamp10; Lamp11 is off
    EXPECT_FLOAT_EQ(view.lights.back().position.z, 90.0f);

    GameObject& sun = engine.create_object("Sun");
    sun.transform().set_euler_angles({90, 0, 0});
    sun.add_component<SunLight>().intensity = 0.3f;
    view = gather_scene_view(engine, 1.0f);
    EXPECT_NEAR(view.sun.direction.y, -1.0f, 1e-5f);  // straight down
    EXPECT_FLOAT_EQ(view.sun.intensity, 0.3f);
}

TEST(SceneBatch, MergesItemsIntoWorldSpaceRunsByTexture) {
    Engine engine;
    engine.create_object("Camera").add_component<Camera>();
    auto texture = std::make_shared<const PixelImage>(2, 2, Rgba8{200, 10, 10, 255});
    box(engine, "A", {0, 0, 5});
    GameObject& b = box(engine, "B", {4, 0, 5});
    b.get_component<MeshRenderer>()->material.texture = texture;
    b.get_component<MeshRenderer>()->cast_shadows = false;
    GameObject& c = box(engine, "C", {-4, 0, 5});
    c.transform().set_local_scale({-2, 1, 1});  // mirrored
    box(engine, "Glass", {0, 0, 9}, 0.5f);

    SceneBatch batch;
    batch.build(gather_scene_view(engine, 1.0f));
    // Untextured opaque boxes together, then the textured one, then the see-through one.
    ASSERT_EQ(batch.runs.size(), 3u);
    EXPECT_EQ(batch.runs[0].texture, nullptr);
    EXPECT_EQ(batch.runs[0].index_count, 2u * 36u);
    EXPECT_EQ(batch.runs[1].texture, texture);
    EXPECT_TRUE(batch.runs[2].transparent);
    // Shadows come from A and C only.
    EXPECT_EQ(batch.shadow_indices.size(), 2u * 36u);
    // Vertices are in world space: every corner of B lies half a diagonal from (4, 0, 5).
    const BatchRun& textured = batch.runs[1];
    for (std::uint32_t i = 0; i < textured.index_count; ++i) {
        const Vec3 p = batch.vertices[batch.indices[textured.first_index + i]].position;
        EXPECT_NEAR(glm::length(p - Vec3(4, 0, 5)), std::sqrt(0.75f), 1e-5f);
    }
    // Every triangle still faces outwards, the mirrored box's too.
    for (std::size_t t = 0; t + 2 < batch.indices.size(); t += 3) {
        const BatchVertex& v0 = batch.vertices[batch.indices[t]];
        const BatchVertex& v1 = batch.vertices[batch.indices[t + 1]];
        const BatchVertex& v2 = batch.vertices[batch.indices[t + 2]];
        const Vec3 face = glm::cross(v1.position - v0.position, v2.position - v0.position);
        EXPECT_GT(glm::dot(face, v0.normal), 0.0f) << "triangle " << t / 3;
    }
}

}  // namespace
}  // namespace kb
