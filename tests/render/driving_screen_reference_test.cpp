// The driving screen of level 1 in each control scheme, drawn offscreen and compared with
// the reference images: every control must show its own drawing (the steering wheel its
// wheel, the pedals, arrows, pause and camera their icons), so a lost sprite fails here.
#include <gtest/gtest.h>

#include "cameras/camera_control.h"
#include "engine/render/ui_drawer.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "front_end/main_menu.h"
#include "render/image_compare.h"
#include "render/offscreen_view.h"
#include "scenes/gameplay_scene.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb {
namespace {

struct SchemeCase {
    const char* name;
    int stored_scheme;
    float wheel_angle;  // left on the steering wheel, degrees
};

void PrintTo(const SchemeCase& c, std::ostream* out) {
    *out << c.name;
}

class DrivingScreen : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(DrivingScreen, MatchesTheReference) {
    const SchemeCase& sc = GetParam();
    Engine engine;
    engine.set_store(Store::open_in_memory());
    install_services(engine, ServiceOptions{true, true, {}, false});
    register_gameplay_scene(engine);
    test::OffscreenView view(engine, 640, 360);
    ASSERT_TRUE(view.ok()) << view.error();
    attach_ui_drawing(view.render(), *engine.system<UiSystem>());

    engine.store().write("car1", 1);
    engine.store().write(General::kControllerKey, sc.stored_scheme);
    MainMenu::CurrentLevel = 1;
    ASSERT_TRUE(engine.scenes().load_now(2)) << engine.scenes().last_error();
    engine.run_frames(20);
    // The accelerator held by something other than a finger on it shows pressed.
    General::Instance->ToogleAccelerate(true);
    SteeringWheel::wheelAngle = sc.wheel_angle;
    const PixelImage frame = view.draw(1);
    EXPECT_TRUE(test::matches_reference(frame, sc.name));
}

INSTANTIATE_TEST_SUITE_P(Schemes, DrivingScreen,
                         ::testing::Values(SchemeCase{"driving_arrows", 1, 0.0f},
                                           SchemeCase{"driving_wheel", 2, 120.0f},
                                           SchemeCase{"driving_tilt", 3, 0.0f}),
                         [](const ::testing::TestParamInfo<SchemeCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace kb
