// The game's test program, which links every layer: its registry against every class the
// sources register, and the one reset of every class-wide field of the game's components.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "advertising/ads_pelmar_quorin.h"
#include "cameras/camera_control.h"
#include "engine/core/class_info.h"
#include "engine/core/engine.h"
#include "front_end/main_menu.h"
#include "game_state/run_fields.h"
#include "level_play/game_manager.h"
#include "level_play/parked_banner.h"
#include "registry/registry_checks.h"
#include "registry/scanned_components.h"
#include "vehicle_controls/general.h"
#include "vehicle_controls/parking_sensors.h"
#include "vehicle_controls/steering_wheel.h"

namespace kb::test {

TEST(GameClassRegistry, HoldsEveryClassOfTheSourcesAndNoneUnknown) {
    expect_registry_holds_classes_of(
        {"src/", "tests/engine/recorder.cpp", "tests/physics/hook_journal.cpp"});
}

TEST(GameClassRegistry, ClassWideFieldsStartAtTheirDeclaredValues) {
    EXPECT_EQ(class_wide_fields_off_start_at_program_start(), std::vector<std::string>{});
}

TEST(GameClassRegistry, OneResetPutsEveryClassWideFieldBack) {
    expect_every_defined_class_field_declared();
    // Every class-wide field the game's sources define is moved and put back.
    std::size_t defined_here = 0;
    for (const ScannedClassField& field : kScannedClassFields) {
        defined_here += ClassRegistry::get().find(field.class_name) != nullptr ? 1 : 0;
    }
    EXPECT_GE(static_cast<std::size_t>(expect_reset_restores_every_class_field()), defined_here);
}

TEST(GameClassRegistry, OneResetPutsNamedFieldsBackToTheirStartOfRun) {
    Engine engine;
    GameObject& plate = engine.create_object("Plate");
    GameObject& controls = engine.create_object("Controls");

    MainMenu::CurrentLevel = 12;
    GameManager::isNext = true;
    CameraControl::TopCamera = true;
    SteeringWheel::wheelAngle = 90.0f;
    ParkingSensors::enabled = false;
    AdsPelmarQuorin::set_OutputMessage("reward paid");
    ParkedBanner::banner = plate.ref();
    General::Instance = ref_to(controls.add_component<General>());
    ASSERT_TRUE(ParkedBanner::banner);
    ASSERT_TRUE(General::Instance);

    ClassRegistry::get().reset_class_wide_fields();

    EXPECT_EQ(MainMenu::CurrentLevel, 0);
    EXPECT_EQ(run_fields::CurrentLevel, 0);
    EXPECT_FALSE(GameManager::isNext);
    EXPECT_FALSE(run_fields::isNext);
    EXPECT_FALSE(CameraControl::TopCamera);
    EXPECT_EQ(SteeringWheel::wheelAngle, 0.0f);
    EXPECT_TRUE(ParkingSensors::enabled);  // the sensors start a run switched on
    EXPECT_EQ(AdsPelmarQuorin::output_message(), "");
    // Both targets are still alive: only the reset can have emptied the references.
    EXPECT_FALSE(ParkedBanner::banner);
    EXPECT_FALSE(General::Instance);
}

}  // namespace kb::test
