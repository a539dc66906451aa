// The control-scheme switcher: the scheme applied at start from the saved choice, what each
// scheme shows, where the brake pedal goes, the reverse gear with its lever and camera turn,
// and the camera switch.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "cameras/camera_control.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "vehicle_controls/car_controller.h"
#include "vehicle_controls/general.h"

namespace kb {
namespace {

const Vec3 kBrakeStart{900.0f, 120.0f, 0.0f};
const Vec3 kLeftPlace{120.0f, 130.0f, 0.0f};

// The switcher with plain objects for its controls, all shown at first, and a car whose
// scheme starts out as `tilt`, so that a scheme that is not applied shows.
struct Switcher {
    Switcher() {
        engine.set_store(store);
        GameObject& root = engine.create_object("General");
        general = &root.add_component<General>();
        car = &engine.create_object("car1").add_component<CarController>();
        car->thisController = ControllerType::tilt;
        camera = &engine.create_object("MainCamera").add_component<CameraControl>();
        camera->target = engine.create_object("CameraPivot").ref();
        general->thisCarController = ref_to(*car);
        general->thisCameraController = ref_to(*camera);
        general->leftButton = object("Left").ref();
        general->rightButton = object("Right").ref();
        general->steeringControllsButton = object("ControllerChangeSteering").ref();
        general->tiltControlsButton = object("ControllerChangeTilt").ref();
        general->buttonControlsButton = object("ControllerChangeButtons").ref();
        wheel = &object("steeringWheel").add_component<Image>();
        general->steeringWheel = ref_to(*wheel);
        general->leftButtonPosition = general->leftButton;
        general->leftButton->transform().set_local_position(kLeftPlace);
        brake = &object("Brake");
        brake->transform().set_local_position(kBrakeStart);
        general->brakeButtonPosition = brake->ref();
        lever = &object("gearLever");
        lever->transform().set_local_position({General::kLeverX, General::kLeverForwardY, 0.0f});
        general->gearLever = lever->ref();
    }

    GameObject& object(const std::string& name) { return engine.create_object(name); }
    bool shown(const char* name) { return engine.find_any(name)->active_self(); }
    // What the controls show: arrows, wheel image, the three switch buttons.
    std::array<bool, 5> showing() {
        return {shown("Left") && shown("Right"), wheel->enabled(),
                shown("ControllerChangeSteering"), shown("ControllerChangeTilt"),
                shown("ControllerChangeButtons")};
    }
    void frame() { engine.step(1.0f / 60.0f); }

    std::shared_ptr<Store> store = Store::open_in_memory();
    Engine engine;
    General* general = nullptr;
    CarController* car = nullptr;
    CameraControl* camera = nullptr;
    Image* wheel = nullptr;
    GameObject* brake = nullptr;
    GameObject* lever = nullptr;
};

struct SwitcherFixture : Switcher, ::testing::Test {};

TEST_F(SwitcherFixture, StartAppliesTheSavedSchemeAndLeavesAnUnknownOneAlone) {
    struct Case {
        std::optional<int> saved;
        int stored_after;
        ControllerType type;
        std::array<bool, 5> showing;  // arrows, wheel, steering/tilt/buttons switch
        Vec3 brake;
    };
    const std::array<bool, 5> untouched{true, true, true, true, true};
    const Case cases[] = {
        {std::nullopt, 1, ControllerType::buttons, {true, false, true, false, false}, kBrakeStart},
        {1, 1, ControllerType::buttons, {true, false, true, false, false}, kBrakeStart},
        {2, 2, ControllerType::steering, {false, true, false, true, false}, kBrakeStart},
        {3, 3, ControllerType::tilt, {false, false, false, false, true}, kLeftPlace},
        {0, 0, ControllerType::tilt, untouched, kBrakeStart},
        {7, 7, ControllerType::tilt, untouched, kBrakeStart},
        {-1, -1, ControllerType::tilt, untouched, kBrakeStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "no saved choice");
        Switcher f;
        if (c.saved) {
            f.store->write("Controller", *c.saved);
        }
        f.frame();
        EXPECT_EQ(f.store->read("Controller"), c.stored_after);
        EXPECT_EQ(f.car->thisController, c.type);
        EXPECT_EQ(f.showing(), c.showing);
        EXPECT_EQ(f.brake->transform().local_position(), c.brake);
        EXPECT_EQ(General::Instance.get(), f.general);
    }
}

TEST_F(SwitcherFixture, EachSchemeShowsTheSwitchToTheNextAndTheBrakeFollowsTheArrows) {
    store->write("Controller", 3);  // start in tilt: the brake starts on the left arrow's place
    general->ToogleAccelerate(true);
    frame();
    EXPECT_EQ(brake->transform().local_position(), kLeftPlace);
    EXPECT_EQ(general->brake_button_start(), kBrakeStart);  // captured before it moved

    general->ControllerChangeButtons();  // the cycle: tilt, buttons, steering, tilt
    EXPECT_EQ(store->read("Controller"), 1);
    EXPECT_EQ(brake->transform().local_position(), kBrakeStart);
    EXPECT_TRUE(shown("ControllerChangeSteering"));

    general->ControllerChangeSteering();
    EXPECT_EQ(store->read("Controller"), 2);
    EXPECT_EQ(car->thisController, ControllerType::steering);
    EXPECT_EQ(brake->transform().local_position(), kBrakeStart);
    EXPECT_TRUE(shown("ControllerChangeTilt"));

    // Reached from tilt, steering leaves the brake where tilt put it.
    general->ControllerChangeTilt();
    general->ControllerChangeSteering();
    EXPECT_EQ(brake->transform().local_position(), kLeftPlace);
    // Switching never clears a held flag.
    EXPECT_TRUE(general->Accelerate);
}

TEST_F(SwitcherFixture, ReverseTurnsTheCameraTargetAndTheLeverTakesFiveFrames) {
    frame();
    general->ReverseButton();
    EXPECT_TRUE(CarController::reverse);
    EXPECT_TRUE(general->reverseGear);
    EXPECT_NEAR(camera->target->transform().local_euler_angles().y, 180.0f, 1e-3f);

    // 25 units a frame, whatever the frame time: 54, 29, 4, -21, -46, -54.
    const float expected[] = {29.0f, 4.0f, -21.0f, -46.0f, -54.0f};
    for (float y : expected) {
        engine.step(y > 0.0f ? 0.5f : 0.001f);
        EXPECT_NEAR(lever->transform().local_position().y, y, 1e-4f);
        EXPECT_EQ(lever->transform().local_position().x, General::kLeverX);
    }

    general->ReverseButton();
    EXPECT_FALSE(CarController::reverse);
    EXPECT_FALSE(general->reverseGear);
    EXPECT_NEAR(camera->target->transform().local_euler_angles().y, 0.0f, 1e-3f);
    frame();
    EXPECT_NEAR(lever->transform().local_position().y, -29.0f, 1e-4f);
}

TEST_F(SwitcherFixture, CameraButtonFlipsTheHighView) {
    frame();
    general->ChangeCamera();
    EXPECT_TRUE(CameraControl::TopCamera);
    general->ChangeCamera();
    EXPECT_FALSE(CameraControl::TopCamera);
}

}  // namespace
}  // namespace kb
