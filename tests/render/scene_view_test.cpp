// What a frame draws, gathered from the scene, and how it is grouped into instanced draws.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl_stream_buffer.h"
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

TEST(SceneBatch, GroupsItemsIntoInstancedDrawsByTextureAndMesh) {
    Engine engine;
    engine.create_object("Camera").add_component<Camera>();
    auto texture = std::make_shared<const PixelImage>(2, 2, Rgba8{200, 10, 10, 255});
    box(engine, "A", {0, 0, 5});
    GameObject& b = box(engine, "B", {4, 0, 5});
    b.get_component<MeshRenderer>()->material.texture = texture;
    b.get_component<MeshRenderer>()->cast_shadows = false;
    GameObject& c = box(engine, "C", {-4, 0, 5});
    c.transform().set_local_scale({-2, 1, 1});  // mirrored
    box(engine, "D", {0, 0, 7});
    GameObject& cyl = engine.create_object("Post");
    cyl.add_component<MeshRenderer>(Mesh::cylinder(), Material::colored({1, 1, 1, 1}));
    box(engine, "Glass", {0, 0, 9}, 0.5f);

    SceneBatch batch;
    batch.build(gather_scene_view(engine, 1.0f));
    ASSERT_EQ(batch.instances.size(), 6u);
    // A and D share one draw; the mirrored C has its own (drawn with the other winding), as do
    // the post, the textured B, and the see-through glass, last.
    ASSERT_EQ(batch.draws.size(), 5u);
    int shared = 0;
    for (const BatchDraw& d : batch.draws) {
        EXPECT_EQ(d.transparent, &d == &batch.draws.back());
        if (d.instance_count == 2) {
            ++shared;
            EXPECT_EQ(d.mesh, Mesh::box());
            EXPECT_FALSE(d.mirrored);
            EXPECT_EQ(d.texture, nullptr);
        }
        if (d.mirrored) {
            EXPECT_EQ(d.instance_count, 1u);
            EXPECT_FLOAT_EQ(batch.instances[d.first_instance].model[0][0], -2.0f);
        }
        if (d.texture) {
            EXPECT_EQ(d.texture, texture);
            EXPECT_FALSE(d.cast_shadows);
            // The instance carries the item's placement, the mesh stays as it was made.
            EXPECT_EQ(Vec3(batch.instances[d.first_instance].model[3]), Vec3(4, 0, 5));
        }
    }
    EXPECT_EQ(shared, 1);
    // Every instance's normal matrix turns the mesh's outward normals outward in the world,
    // the mirrored box's too (its triangles flip with the winding, its normals do not).
    for (const BatchDraw& d : batch.draws) {
        for (std::uint32_t i = 0; i < d.instance_count; ++i) {
            const BatchInstance& inst = batch.instances[d.first_instance + i];
            for (const MeshVertex& v : d.mesh->vertices) {
                const Vec3 p = Vec3(inst.model * Vec4(v.position, 1.0f)) - Vec3(inst.model[3]);
                const Vec3 n = inst.normal * v.normal;
                if (glm::length(p) > 1e-4f) {
                    EXPECT_GT(glm::dot(n, p), 0.0f);
                }
            }
        }
    }
    EXPECT_EQ(batch.vertices(), 5 * static_cast<long>(Mesh::box()->vertices.size()) +
                                    static_cast<long>(Mesh::cylinder()->vertices.size()));
}

TEST(SceneBatch, VisibleRunsKeepWhatTheViewSeesAndJoinSmallGaps) {
    Engine engine;
    // The camera at the origin looking along +z; boxes in a row along x at z = 10, 1 m apart.
    Camera& camera = engine.create_object("Camera").add_component<Camera>();
    camera.far_clip = 100.0f;
    for (int i = 0; i < 40; ++i) {
        box(engine, "Box" + std::to_string(i), {-20.0f + static_cast<float>(i), 0, 10});
    }
    box(engine, "Behind", {0, 0, -10});
    box(engine, "TooFar", {0, 0, 150});
    const SceneView view = gather_scene_view(engine, 1.0f);
    SceneBatch batch;
    batch.build(view);
    ASSERT_EQ(batch.draws.size(), 1u);
    std::vector<InstanceRun> runs;
    batch.visible_runs(batch.draws[0], view.projection * view.view, runs);
    // Only the boxes in front, within the view's width: one run in the middle of the row.
    ASSERT_EQ(runs.size(), 1u);
    const InstanceRun run = runs[0];
    EXPECT_GT(run.first, 0u);
    EXPECT_LT(run.first + run.count, 40u);
    for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
        EXPECT_LT(std::abs(batch.bounds[i].x), 12.0f) << i;
    }
    // Nothing is lost at the edges: every box just outside the run is wholly out of view.
    const Mat4 vp = view.projection * view.view;
    for (const std::uint32_t i : {run.first - 1, run.first + run.count}) {
        const Vec4 c =
            vp *
            Vec4(Vec3(batch.bounds[i]) + Vec3(batch.bounds[i].x < 0 ? 0.5f : -0.5f, 0, 0), 1.0f);
        EXPECT_GT(std::abs(c.x), c.w) << i;
    }

    // Two clusters far apart give two runs; a hidden pair between visible ones does not split.
    Engine other;
    other.create_object("Camera").add_component<Camera>();
    for (const float x : {-2.0f, -1.0f, 30.0f, 31.0f, 0.0f, 1.0f}) {
        box(other, "B", {x, 0, 10});
    }
    for (int i = 0; i < 5; ++i) {
        box(other, "Far" + std::to_string(i), {200.0f + static_cast<float>(i), 0, 10});
    }
    box(other, "Last", {2, 0, 10});
    const SceneView v2 = gather_scene_view(other, 1.0f);
    batch.build(v2);
    batch.visible_runs(batch.draws[0], v2.projection * v2.view, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0u);
    EXPECT_EQ(runs[0].count, 6u);  // the two at x = 30 and 31 drawn with the rest
    EXPECT_EQ(runs[1].first, 11u);
    EXPECT_EQ(runs[1].count, 1u);
}

TEST(SceneBatch, SpecksFarAwayAreLeftOutAndTheGroundIsDrawnAfterWhatStandsOnIt) {
    Engine engine;
    Camera& camera = engine.create_object("Camera").add_component<Camera>();
    camera.far_clip = 1000.0f;
    // The ground first, as a scene builds it, then boxes of 1 m straight ahead.
    GameObject& ground = engine.create_object("Ground");
    ground.transform().set_local_scale({40.0f, 1.0f, 40.0f});
    ground.add_component<MeshRenderer>(Mesh::plane(), Material::colored({1, 1, 1, 1}));
    for (const float z : {5.0f, 60.0f, 400.0f}) {
        box(engine, "Box", {0, 0, z});
    }
    const SceneView view = gather_scene_view(engine, 1.0f);
    SceneBatch batch;
    batch.build(view);
    ASSERT_EQ(batch.draws.size(), 2u);
    EXPECT_EQ(batch.draws[0].mesh, Mesh::box());
    EXPECT_EQ(batch.draws[1].mesh, Mesh::plane());  // the wide floor goes last

    // A 1 m box (a sphere of 0.87 m across 1.73 m) at 400 m spans about 2.7 of a 720-row
    // view's pixels at a 60 degree view: kept at 1.5 px and left out at 5 px.
    const Mat4 vp = view.projection * view.view;
    const BatchDraw& boxes = batch.draws[0];
    std::vector<InstanceRun> runs;
    const auto drawn = [&](float smallest) {
        batch.visible_runs(boxes, vp, runs, smallest);
        std::uint32_t n = 0;
        for (const InstanceRun& r : runs) {
            n += r.count;
        }
        return n;
    };
    EXPECT_EQ(drawn(0.0f), 3u);
    EXPECT_EQ(drawn(1.5f / 720.0f), 3u);
    EXPECT_EQ(drawn(5.0f / 720.0f), 2u);
    EXPECT_EQ(drawn(40.0f / 720.0f), 1u);  // only the nearest spans 40 px
    // The nearest box stays at any threshold: a piece the eye stands inside is never a speck.
    EXPECT_EQ(drawn(1e6f), 0u);
    box(engine, "AroundTheEye", {0, 0, 0.2f});
    batch.build(gather_scene_view(engine, 1.0f));
    batch.visible_runs(batch.draws[0], vp, runs, 1e6f);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(batch.bounds[runs[0].first].z, 0.2f);

    // In an orthographic view (the shadow map's) a piece's size does not change with its
    // distance: a 1 m box in a view 100 m high spans 1.7 % of it wherever it stands.
    const Mat4 ortho = glm::ortho(-50.0f, 50.0f, -50.0f, 50.0f, -1000.0f, 1000.0f);
    batch.build(view);
    batch.visible_runs(batch.draws[0], ortho * view.view, runs, 0.5f / 100.0f);
    EXPECT_EQ(runs.size(), 1u);
    batch.visible_runs(batch.draws[0], ortho * view.view, runs, 4.0f / 100.0f);
    EXPECT_TRUE(runs.empty());
}

TEST(StreamBuffer, ChangedSpansCoverEveryChangedByteAndMergeCloseOnes) {
    std::vector<unsigned char> old_bytes(4096, 7);
    std::vector<unsigned char> new_bytes = old_bytes;
    EXPECT_TRUE(
        GlStreamBuffer::changed_spans(old_bytes.data(), new_bytes.data(), 4096, 256).empty());
    new_bytes[10] = 1;
    new_bytes[100] = 1;  // near the first: one span
    new_bytes[2000] = 1;
    new_bytes[4095] = 1;  // the last byte
    const auto spans = GlStreamBuffer::changed_spans(old_bytes.data(), new_bytes.data(), 4096, 256);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0], std::make_pair(std::size_t{10}, std::size_t{101}));
    EXPECT_EQ(spans[1], std::make_pair(std::size_t{2000}, std::size_t{2001}));
    EXPECT_EQ(spans[2], std::make_pair(std::size_t{4095}, std::size_t{4096}));
}

}  // namespace
}  // namespace kb
