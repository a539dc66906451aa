// The five places, each at its first level in the behind view at quality low, drawn offscreen
// and compared with the reference images: a place that lost its scenery or its light fails.
// PlaceViews.Shots (run on request) saves every place in both views, the night, the practice
// yard and the menu as full-size pictures for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cameras/camera_control.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/ui_drawer.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "front_end/main_menu.h"
#include "levels/level_library.h"
#include "render/image_compare.h"
#include "render/offscreen_view.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_list.h"

namespace kb {
namespace {

struct PlaceCase {
    const char* name;
    int level;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

// Level `level` open in the gameplay scene, the car at its start, in the behind view (or the
// high view), after the camera has settled.
PixelImage draw_level(Engine& engine, test::OffscreenView& view, int level, bool high) {
    engine.store().write("car1", 1);
    MainMenu::CurrentLevel = level;
    EXPECT_TRUE(engine.scenes().load_now(2)) << engine.scenes().last_error();
    // The chase camera starts in the behind view; the camera button switches it.
    view.draw(2);
    CameraControl::TopCamera = high;
    const PixelImage frame = view.draw(45);
    CameraControl::TopCamera = false;
    return frame;
}

class PlaceReference : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceReference, MatchesTheReference) {
    const PlaceCase& pc = GetParam();
    Engine engine;
    engine.set_store(Store::open_in_memory());
    install_services(engine, ServiceOptions{true, true, {}, false});
    register_gameplay_scene(engine);
    test::OffscreenView view(engine, 480, 270);
    ASSERT_TRUE(view.ok()) << view.error();
    view.render().set_quality(quality_settings(QualityLevel::Low));
    EXPECT_TRUE(test::matches_reference(draw_level(engine, view, pc.level, false), pc.name));
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlaceReference,
    ::testing::Values(PlaceCase{"place_car_park", 1}, PlaceCase{"place_city_street", 11},
                      PlaceCase{"place_garage", 21}, PlaceCase{"place_harbour", 31},
                      PlaceCase{"place_city_night", 41}),
    [](const ::testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

// Pictures for a person: KERBSIDE_PLACE_SHOTS=DIR names the folder.
TEST(PlaceViews, DISABLED_Shots) {
    const char* dir = std::getenv("KERBSIDE_PLACE_SHOTS");
    ASSERT_NE(dir, nullptr) << "set KERBSIDE_PLACE_SHOTS to the folder for the pictures";
    std::filesystem::create_directories(dir);
    const auto save = [&](const PixelImage& image, const std::string& name) {
        EXPECT_TRUE(image.write_png(std::filesystem::path(dir) / (name + ".png")));
    };
    for (const PlaceCase& pc :
         {PlaceCase{"car_park", 1}, PlaceCase{"city_street", 11}, PlaceCase{"garage", 21},
          PlaceCase{"harbour", 31}, PlaceCase{"city_night", 41}, PlaceCase{"city_night_50", 50},
          PlaceCase{"garage_30", 30}}) {
        for (bool high : {false, true}) {
            Engine engine;
            engine.set_store(Store::open_in_memory());
            install_services(engine, ServiceOptions{true, true, {}, false});
            register_scenes(engine);
            test::OffscreenView view(engine, 1280, 720);
            ASSERT_TRUE(view.ok()) << view.error();
            attach_ui_drawing(view.render(), *engine.system<UiSystem>());
            view.render().set_quality(quality_settings(QualityLevel::Low));
            save(draw_level(engine, view, pc.level, high),
                 std::string(pc.name) + (high ? "_high" : "_behind"));
        }
    }
    for (const auto& [scene, name] : {std::pair{1, "menu"}, std::pair{3, "practice_yard"}}) {
        Engine engine;
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        register_scenes(engine);
        test::OffscreenView view(engine, 1280, 720);
        ASSERT_TRUE(view.ok()) << view.error();
        attach_ui_drawing(view.render(), *engine.system<UiSystem>());
        view.render().set_quality(quality_settings(QualityLevel::Low));
        ASSERT_TRUE(engine.scenes().load_now(scene)) << engine.scenes().last_error();
        save(view.draw(60), name);
    }
}

// The cost of each place for docs/opengl.md: the behind view's draw calls and vertices at
// quality low on level 1's lot set in each place, and the scenery's own triangles.
TEST(PlaceViews, DISABLED_Counts) {
    for (int p = 0; p < kPlaceCount; ++p) {
        const Place place = static_cast<Place>(p);
        Engine engine;
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, true, {}, false});
        LevelSet levels = load_levels(1);
        levels.layouts[0]->place = place;
        engine.scenes().register_scene(2, "Gameplay",
                                       [&](Engine& e) { build_gameplay_scene(e, levels); });
        test::OffscreenView view(engine, 1280, 720);
        ASSERT_TRUE(view.ok()) << view.error();
        view.render().set_quality(quality_settings(QualityLevel::Low));
        draw_level(engine, view, 1, false);
        const RenderStats stats = view.render().stats();
        long triangles = 0;
        int parts = 0;
        for (const MeshRenderer* r : engine.find_all<MeshRenderer>()) {
            for (const GameObject* o = &r->game_object(); o != nullptr; o = o->parent()) {
                if (o->name() == "Scenery") {
                    triangles += static_cast<long>(r->mesh->indices.size() / 3);
                    ++parts;
                    break;
                }
            }
        }
        std::printf("%-12s draw calls %3d, vertices drawn %7d, scenery parts %4d, triangles %6ld\n",
                    place_name(place), stats.draw_calls, stats.vertices, parts, triangles);
    }
}

}  // namespace
}  // namespace kb
