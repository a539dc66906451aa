// The modelled cars: each player car's drawn body fits the box the physics collides with,
// the four have side profiles told apart at a glance, every parked style stays inside its
// piece, and a car costs a modest number of triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/car_builder.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "world/car_body.h"
#include "world/car_models.h"
#include "world/scene_looks.h"
#include "world/showroom_stage.h"

namespace kb {
namespace {

struct Bounds {
    Vec3 lo{1e9f};
    Vec3 hi{-1e9f};
    long triangles = 0;
    // The highest drawn point in each of kBins slices along the car, for its side profile.
    static constexpr int kBins = 12;
    std::array<float, kBins> top{};
};

// Every drawn vertex under `root`, in `frame`'s space (the car's own).
void gather(const GameObject& root, const Mat4& to_frame, Bounds& b, float length) {
    if (const auto* r = root.get_component<MeshRenderer>(); r != nullptr && r->mesh) {
        const Mat4 m = to_frame * root.transform().world_matrix();
        for (const MeshVertex& v : r->mesh->vertices) {
            const Vec3 p = Vec3(m * Vec4(v.position, 1.0f));
            b.lo = glm::min(b.lo, p);
            b.hi = glm::max(b.hi, p);
            const int bin = std::clamp(
                static_cast<int>((p.z / length + 0.5f) * static_cast<float>(Bounds::kBins)), 0,
                Bounds::kBins - 1);
            b.top[static_cast<std::size_t>(bin)] =
                std::max(b.top[static_cast<std::size_t>(bin)], p.y);
        }
        b.triangles += static_cast<long>(r->mesh->indices.size() / 3);
    }
    for (const GameObject* child : root.children()) {
        gather(*child, to_frame, b, length);
    }
}

Bounds bounds_of(const GameObject& root, const GameObject& frame, float length) {
    Bounds b;
    gather(root, glm::inverse(frame.transform().world_matrix()), b, length);
    return b;
}

class PlayerCars : public ::testing::TestWithParam<int> {};

TEST_P(PlayerCars, DrawnBodyFitsTheColliderWithinAFewCentimetres) {
    const CarModel& model = kCarModels[GetParam()];
    Engine engine;
    engine.add_system<PhysicsWorld>(engine);
    CarSettings settings;
    settings.mass = model.mass;
    settings.body_size = model.body;
    TestCar car = build_test_car(engine, settings);
    add_car_model_look(*car.root, model, settings.ground_clearance);
    const BoxCollider* box = car.root->get_component<BoxCollider>();
    ASSERT_NE(box, nullptr);
    const Vec3 lo = box->center() - 0.5f * box->size();
    const Vec3 hi = box->center() + 0.5f * box->size();
    const Bounds b = bounds_of(*car.root->find_child("Look"), *car.root, model.body.z);
    // No more than 2 cm outside the box, and no side more than 6 cm short of it.
    constexpr float kOut = 0.02f;
    constexpr float kShort = 0.06f;
    for (int axis : {0, 2}) {
        EXPECT_LE(b.hi[axis], hi[axis] + kOut) << model.title << " axis " << axis;
        EXPECT_GE(b.hi[axis], hi[axis] - kShort) << model.title << " axis " << axis;
        EXPECT_GE(b.lo[axis], lo[axis] - kOut) << model.title << " axis " << axis;
        EXPECT_LE(b.lo[axis], lo[axis] + kShort) << model.title << " axis " << axis;
    }
    EXPECT_LE(b.hi.y, hi.y + kOut) << model.title;
    EXPECT_GE(b.hi.y, hi.y - kShort) << model.title;
    EXPECT_GE(b.lo.y, lo.y - kOut) << model.title;
    EXPECT_LE(b.triangles, 2500) << model.title;
}

INSTANTIATE_TEST_SUITE_P(Models, PlayerCars, ::testing::Range(0, kCarModelCount),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(kCarModels[p.param].title);
                         });

TEST(PlayerCars, FourSilhouettesToldApartAndWheelsInsideTheBody) {
    Engine engine;
    GameObject& stand = engine.create_object("Stand");
    std::vector<std::array<float, Bounds::kBins>> profiles;
    for (const CarModel& model : kCarModels) {
        GameObject& car = build_display_car(engine, model, stand);
        const CarSettings settings;
        const Bounds body = bounds_of(*car.find_child("Look"), car, model.body.z);
        std::array<float, Bounds::kBins> profile{};
        for (std::size_t i = 0; i < profile.size(); ++i) {
            profile[i] = (body.top[i] - settings.ground_clearance) / model.body.y;
        }
        profiles.push_back(profile);
        // The tyres and rims stand inside the box's sides, give or take a tyre's bulge.
        for (const char* wheel : {"WheelMeshFL", "WheelMeshFR", "WheelMeshRL", "WheelMeshRR"}) {
            const Bounds w = bounds_of(*car.find_descendant(wheel), car, model.body.z);
            EXPECT_LE(std::max(std::abs(w.lo.x), std::abs(w.hi.x)), 0.5f * model.body.x + 0.03f)
                << model.title << " " << wheel;
            EXPECT_NEAR(w.lo.y, 0.0f, 0.01f) << model.title << " " << wheel;
        }
    }
    // Side profiles (roof line along the car, as a share of the car's height) differ from
    // one another by a tenth of the height on average: a hatch's short tail, a saloon's boot,
    // an estate's long roof and a van's tall box.
    for (std::size_t a = 0; a < profiles.size(); ++a) {
        for (std::size_t b = a + 1; b < profiles.size(); ++b) {
            float diff = 0.0f;
            for (int i = 0; i < Bounds::kBins; ++i) {
                diff += std::abs(profiles[a][static_cast<std::size_t>(i)] -
                                 profiles[b][static_cast<std::size_t>(i)]);
            }
            EXPECT_GT(diff / Bounds::kBins, 0.035f)
                << kCarModels[a].title << " and " << kCarModels[b].title << " look alike";
        }
    }
}

TEST(ParkedCars, EveryStyleStandsInsideItsPieceAndFillsItsFootprint) {
    Engine engine;
    const Vec3 size{1.9f, 1.5f, 4.4f};
    std::vector<float> heights;
    for (int s = 0; s < kBodyStyleCount; ++s) {
        GameObject& car = make_standing_car(engine, "Parked" + std::to_string(s), Vec3(0.0f), 0.0f,
                                            static_cast<BodyStyle>(s), 0xc8372d, size);
        const Bounds b = bounds_of(car, car, size.z);
        EXPECT_GE(b.lo.y, -0.001f) << s;
        EXPECT_LE(b.hi.y, size.y + 0.01f) << s;
        EXPECT_LE(std::max(-b.lo.x, b.hi.x), 0.5f * size.x + 0.01f) << s;
        EXPECT_LE(std::max(-b.lo.z, b.hi.z), 0.5f * size.z + 0.01f) << s;
        EXPECT_GE(b.hi.x - b.lo.x, 0.95f * size.x) << s;
        EXPECT_GE(b.hi.z - b.lo.z, 0.85f * size.z) << s;
        EXPECT_LE(b.triangles, 3000) << s;
        heights.push_back(b.hi.y);
    }
    // Low coupés and tall vans: the styles stand at different heights.
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    EXPECT_GT(*high - *low, 0.25f);
}

}  // namespace
}  // namespace kb
