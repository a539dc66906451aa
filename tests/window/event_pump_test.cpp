// SDL's events become plain values in the game's screen convention (pixels, origin at the
// bottom-left), and the window's own shortcuts are kept out of the game's input.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/window/event_pump.h"
#include "engine/window/window.h"

namespace kb {
namespace {

class EventPumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowSettings s;
        s.width = 640;
        s.height = 360;
        s.offscreen = true;
        std::string error;
        window = Window::open(s, &error);
        ASSERT_TRUE(window) << error;
        pump = std::make_unique<EventPump>(*window);
        pump->poll();  // whatever the window's opening queued
    }
    void TearDown() override {
        pump.reset();
        window.reset();
    }
    static void key(SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<Window> window;
    std::unique_ptr<EventPump> pump;
};

TEST_F(EventPumpTest, PointerPositionsArePixelsFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 60;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 110;
    e.motion.y = 50;
    e.motion.xrel = 10;
    e.motion.yrel = -10;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    e.tfinger.pressure = 1.0f;
    SDL_PushEvent(&e);

    const FrameEvents events = pump->poll();
    ASSERT_EQ(events.input.size(), 3u);
    const auto& press = std::get<MouseButtonEvent>(events.input[0]);
    EXPECT_TRUE(press.down);
    EXPECT_EQ(press.button, 1);
    EXPECT_EQ(press.position, Vec2(100, 300));
    const auto& move = std::get<MouseMotionEvent>(events.input[1]);
    EXPECT_EQ(move.position, Vec2(110, 310));
    EXPECT_EQ(move.delta, Vec2(10, 10));  // up the screen is +y
    const auto& touch = std::get<TouchEvent>(events.input[2]);
    EXPECT_EQ(touch.finger, 7);
    EXPECT_EQ(touch.phase, FingerPhase::Began);
    EXPECT_EQ(touch.position, Vec2(160, 90));
}

TEST_F(EventPumpTest, FullScreenShortcutsAreTheWindowsAndOtherKeysTheGames) {
    key(SDLK_F11, true);
    key(SDLK_F11, false);
    key(SDLK_RETURN, true, KMOD_LALT);
    key(SDLK_ESCAPE, true);
    key(SDLK_AC_BACK, true);
    key(SDLK_F3, true);
    FrameEvents events = pump->poll();
    EXPECT_TRUE(events.toggle_fullscreen);
    EXPECT_TRUE(events.toggle_contacts);
    std::vector<std::string> keys;
    for (const InputEvent& e : events.input) {
        const auto& k = std::get<KeyEvent>(e);
        keys.push_back(k.key + (k.down ? " down" : " up"));
    }
    // The F11 release is passed on (harmless); its press and Alt+Enter are not.
    EXPECT_EQ(keys, (std::vector<std::string>{"f11 up", "escape down", "ac back down"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(pump->poll().quit);
}

// A pad plugged in while the game runs is reported with the id its buttons carry, and
// pulling it out is reported with the same id (a virtual pad stands in for a real one).
TEST_F(EventPumpTest, APadPluggedInAndPulledOutIsReported) {
    auto device_events = [](const FrameEvents& events) {
        std::vector<ControllerDeviceEvent> out;
        for (const InputEvent& e : events.input) {
            if (const auto* d = std::get_if<ControllerDeviceEvent>(&e)) {
                out.push_back(*d);
            }
        }
        return out;
    };
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    const std::vector<ControllerDeviceEvent> added = device_events(pump->poll());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].added);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    const std::vector<ControllerDeviceEvent> removed = device_events(pump->poll());
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_FALSE(removed[0].added);
    EXPECT_EQ(removed[0].controller, added[0].controller);
}

}  // namespace
}  // namespace kb
