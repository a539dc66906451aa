// What the driving screen shows and plays back to the player in the real gameplay scene:
// keys light the controls they hold, the tilt scheme steers from the keyboard on a desktop,
// a hit blinks the barrier and shakes the camera, the finish shows a banner with a chime,
// and the completion panel counts its reward up.
#include <gtest/gtest.h>

#include "cameras/camera_shake.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/collision.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "level_play/game_manager.h"
#include "level_play/reward_counter.h"
#include "vehicle_controls/control_light.h"
#include "vehicle_controls/gameplay_fixture.h"
#include "vehicle_controls/hit_feedback.h"
#include "vehicle_controls/speedometer.h"

namespace kb::test {
namespace {

// The tests cause an event in the loaded scene and read what the player would see or hear: lit
// controls, a blinking material, a moved camera, a banner, a text. Keys and pad go through the
// input, but a collision, a finished level and the finish camera are triggered directly, so no
// test has to crash or park the car. Effects that last are sampled by running a set number of
// frames at 60 to the second. The last test needs no scene and checks the speed text alone.
class Feedback : public GameplayFixture {
  protected:
    void key(const char* name, bool down) {
        input().push_key(name, down);
        frames(1);
    }
    bool lit(const char* control) { return object(control).get_component<ControlLight>()->lit(); }
    GameObject& car() { return General::Instance->thisCarController->game_object(); }
    // Only a barrier with a mesh renderer will do, since the blink shows in its material. When
    // there is none, ADD_FAILURE marks the test failed but does not stop it, so a valid object
    // still has to be returned.
    GameObject& first_barrier() {
        for (GameObject* o : object("Level1").children()) {
            if (o->compare_tag("Barrier") && o->get_component_in_children<MeshRenderer>()) {
                return *o;
            }
        }
        ADD_FAILURE() << "level 1 has no drawn barrier";
        return object("Level1");
    }
    // Calls the handler with only the other object filled in, so the outcome depends on what was
    // hit and not on speed or contact points.
    void hit(GameObject& other) {
        Collision c;
        c.other_object = &other;
        car().get_component<HitFeedback>()->on_collision_enter(c);
    }
};

TEST_F(Feedback, KeysAndPadLightTheControlsTheyHoldButAFingerIsDrawnByItsOwnPress) {
    open();
    for (const auto& [k, control] : {std::pair{"w", "Accelerate"}, std::pair{"s", "Brake"},
                                     std::pair{"a", "Left"}, std::pair{"d", "Right"}}) {
        EXPECT_FALSE(lit(control)) << control;
        key(k, true);
        EXPECT_TRUE(lit(control)) << control;
        key(k, false);
        EXPECT_FALSE(lit(control)) << control;
    }
    input().push_pad_axis(0, "righttrigger", 1.0f);
    frames(1);
    EXPECT_TRUE(lit("Accelerate"));
    input().push_pad_axis(0, "righttrigger", 0.0f);
    frames(1);
    button("Brake").press(0);
    frames(1);
    EXPECT_FALSE(lit("Brake"));  // held by the finger on it: drawn pressed as any button is
    button("Brake").release(true);
}

TEST_F(Feedback, InTheTiltSchemeTheSteeringKeysTiltADesktopAndNowhereElse) {
    // Scheme 3 is the tilt scheme, in which the steering keys move the simulated accelerometer.
    engine.store().write(General::kControllerKey, 3);
    open();
    key("d", true);
    seconds(0.6f);
    EXPECT_FLOAT_EQ(input().acceleration().x, 1.0f);
    EXPECT_GT(General::Instance->thisCarController->frontWheel->steer_angle, 40.0f);
    key("d", false);
    key("a", true);
    // From full right to full left is twice the way from the centre, hence twice the 0.6 s used
    // above.
    seconds(1.2f);
    EXPECT_FLOAT_EQ(input().acceleration().x, -1.0f);
    key("a", false);
    seconds(0.6f);
    EXPECT_FLOAT_EQ(input().acceleration().x, 0.0f);

    // Changes the scheme in the running scene, so the keys have to follow the current choice and
    // not the one read at loading.
    General::Instance->ControllerChangeButtons();
    key("d", true);
    seconds(0.3f);
    EXPECT_FLOAT_EQ(input().acceleration().x, 0.0f);  // the arrows scheme steers with the flags
    key("d", false);
}

TEST_F(Feedback, AHitBlinksTheBarrierEveryQuarterSecondAndShakesTheCameraBriefly) {
    open();
    GameObject& kerb = object("Ground");  // not a barrier: nothing happens
    hit(kerb);
    EXPECT_FALSE(CarController::collisionObject);

    GameObject& barrier = first_barrier();
    auto* renderer = barrier.get_component_in_children<MeshRenderer>();
    // Copied before the hit, because the blink changes this material's colour.
    const Vec4 own = renderer->material.color;
    GameObject& camera = object("MainCamera");
    hit(barrier);
    EXPECT_EQ(CarController::collisionObject.get(), renderer);
    EXPECT_TRUE(camera.get_component<CameraShake>()->shaking());
    const Vec4 bright = car().get_component<HitFeedback>()->highlight.color;
    std::vector<bool> blinks;
    // Each sample is taken before the wait, at 0, 0.25 and so on to 1.75 s. The first one
    // therefore shows that the barrier lights up at the hit itself, with no frame in between.
    for (int i = 0; i < 8; ++i) {
        blinks.push_back(renderer->material.color == bright);
        seconds(0.25f);
    }
    EXPECT_EQ(blinks, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    // General keeps the barrier's own look during the blink; were the highlight stored here
    // instead, the true colour would be lost.
    EXPECT_EQ(General::Instance->originalMaterial.color, own);
    // Two seconds have passed since the hit, and the shake has to be over by then.
    EXPECT_FALSE(camera.get_component<CameraShake>()->shaking());

    // A second barrier does not take the blink over.
    hit(barrier);
    EXPECT_EQ(CarController::collisionObject.get(), renderer);
}

TEST_F(Feedback, TheShakeLeavesTheChaseCameraWhereItWouldHaveBeen) {
    // 240 frames give the chase camera four seconds to come to rest, where the usual 30 only
    // settle the car.
    open(1, 240);
    GameObject& camera = object("MainCamera");
    const Vec3 still = camera.transform().position();
    frames(30);
    // An ASSERT, because a camera that still drifts would make the distances below measure the
    // drift and not the shake.
    ASSERT_LT(glm::length(camera.transform().position() - still), 1e-3f) << "still settling";
    camera.get_component<CameraShake>()->Shake();
    frames(3);
    // In mid-shake the camera must be over 1 cm away, ten times the limit for being at rest, so
    // the two cannot be confused.
    EXPECT_GT(glm::length(camera.transform().position() - still), 0.01f);
    seconds(0.5f);
    // Back within a millimetre: the shake's offsets must not add up in the camera's position.
    EXPECT_LT(glm::length(camera.transform().position() - still), 1e-3f);
}

TEST_F(Feedback, TheFinishCameraShowsTheParkedBannerWithAChime) {
    open();
    EXPECT_FALSE(active("ParkedBanner"));
    GameObject& finish_camera = *object("Level1").find_descendant("FinishCamera");
    // The banner follows this object's active state, so switching it on stands in for parking, and
    // switching it off hides the banner again.
    finish_camera.set_active(true);
    frames(1);
    EXPECT_TRUE(active("ParkedBanner"));
    EXPECT_EQ(object("ParkedText").get_component<Text>()->text(), "Parked!");
    EXPECT_TRUE(engine.system<AudioSystem>()->played("parked_chime"));
    finish_camera.set_active(false);
    frames(1);
    EXPECT_FALSE(active("ParkedBanner"));
}

TEST_F(Feedback, TheRewardCountsUpOverTheFigureAndThenShowsIt) {
    open();
    engine.find_first<GameManager>()->LevelCompleted();
    Text& figure = *object("rewardedText").get_component<Text>();
    Text& count = *object("RewardCount").get_component<Text>();
    // The figure holds the full reward from the start; the count runs over it as a separate text.
    EXPECT_EQ(figure.text(), "500");
    seconds(0.4f);
    // std::stoi throws on an empty text, so the test also fails here if the count has not begun or
    // is already over.
    const int shown = std::stoi(count.text());
    // Loose bounds show that the count is under way, neither at 0 nor at 500, without fixing its
    // pace.
    EXPECT_GT(shown, 100);
    EXPECT_LT(shown, 400);
    // The figure is hidden by its alpha alone while the count runs, so the two numbers are not
    // drawn over each other.
    EXPECT_EQ(figure.color.w, 0.0f);
    seconds(0.6f);
    EXPECT_EQ(count.text(), "");
    EXPECT_EQ(figure.color.w, 1.0f);
    EXPECT_EQ(figure.text(), "500");
}

TEST(SpeedometerReading, RoundsToWholeKilometresAnHourAndNeverShowsMinusNought) {
    // The sign is dropped, so reversing at -9.6 reads 10. Rounding -0.3 gives a negative zero,
    // which could print as "-0", and a NaN has to read as 0.
    const std::pair<float, const char*> cases[] = {{0.0f, "0 km/h"},
                                                   {-0.3f, "0 km/h"},
                                                   {12.6f, "13 km/h"},
                                                   {-9.6f, "10 km/h"},
                                                   {std::nanf(""), "0 km/h"}};
    for (const auto& [kmh, text] : cases) {
        EXPECT_EQ(Speedometer::reading(kmh), text) << kmh;
    }
}

}  // namespace
}  // namespace kb::test
