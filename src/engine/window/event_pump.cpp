/*
 * Drains SDL's event queue into one FrameEvents per call, turning SDL events into the game's own
 * input events or into flags such as quit and resized. Both poll and wait pass what they take
 * through Impl::handle, which also opens and closes game controllers as pads come and go. Pointer
 * positions leave here in drawable pixels with the origin at the bottom left, whichever units SDL
 * gave. The Window must outlive the pump, since Impl keeps only a reference to it.
 */
#include "engine/window/event_pump.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "engine/window/device_motion.h"

namespace kb {

struct EventPump::Impl {
    const Window& window;
    // Keyed by instance id, which button, axis and removal events carry. Each handle here is open,
    // and is closed on removal or in the destructor.
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::vector<SDL_Sensor*> sensors;
    DeviceMotion motion;  // the browser's accelerometer (nothing on a desktop)

    explicit Impl(const Window& w) : window(w) {
        // SDL sends updates only for sensors that have been opened, so accelerometers are opened
        // here and held until the destructor.
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                if (SDL_Sensor* s = SDL_SensorOpen(i)) {
                    sensors.push_back(s);
                }
            }
        }
    }
    ~Impl() {
        for (auto& [id, c] : controllers) {
            SDL_GameControllerClose(c);
        }
        for (SDL_Sensor* s : sensors) {
            SDL_SensorClose(s);
        }
    }

    // Screen units (top-left origin) to drawable pixels (bottom-left origin).
    Vec2 to_pixels(float x, float y) const {
        const PixelSize win = window.size();
        const PixelSize px = window.drawable_size();
        // A dense display has more drawable pixels than window units: a 1280 x 720 window with a
        // 2560 x 1440 drawable scales by 2, so (100, 50) becomes (200, 1340). A window of zero
        // size uses a scale of 1 instead of dividing by zero.
        const float sx = win.width > 0 ? static_cast<float>(px.width) / win.width : 1.0f;
        const float sy = win.height > 0 ? static_cast<float>(px.height) / win.height : 1.0f;
        return {x * sx, static_cast<float>(px.height) - y * sy};
    }
    Vec2 delta_to_pixels(float dx, float dy) const {
        // Subtracting two converted points cancels the origin's offset but keeps the scale and the
        // flipped y: at a scale of 2, (3, 4) gives (6, -8).
        const Vec2 a = to_pixels(0, 0);
        const Vec2 b = to_pixels(dx, dy);
        return b - a;
    }
    // Touch positions come normalised to the window.
    Vec2 touch_to_pixels(float nx, float ny) const {
        const PixelSize px = window.drawable_size();
        return {nx * static_cast<float>(px.width), (1.0f - ny) * static_cast<float>(px.height)};
    }

    void handle(const SDL_Event& e, FrameEvents& out);
};

namespace {

std::string lower(std::string s) {
    // Key names are UTF-8, whose bytes may be negative as plain char; tolower is undefined for
    // those, hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void EventPump::Impl::handle(const SDL_Event& e, FrameEvents& out) {
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                out.resized = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.focus_lost = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.focus_gained = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode sym = e.key.keysym.sym;
            const Uint16 mod = e.key.keysym.mod;
            const bool alt = (mod & KMOD_ALT) != 0;
            // Shortcuts act on the first press only, so holding F11 does not flip the display mode
            // again with each key repeat.
            if (down && e.key.repeat == 0) {
                if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
                    out.toggle_fullscreen = true;
                    break;  // the window's own shortcut, not game input
                }
                if (sym == SDLK_F3) {
                    out.toggle_contacts = true;
                    break;
                }
            }
            KeyEvent k;
            k.key = lower(SDL_GetKeyName(sym));
            k.scancode = static_cast<int>(e.key.keysym.scancode);
            if (k.key.empty()) {
                // A key the layout gives no name is still a place a binding can use.
                k.key = lower(SDL_GetScancodeName(e.key.keysym.scancode));
            }
            k.down = down;
            k.repeat = e.key.repeat != 0;
            k.shift = (mod & KMOD_SHIFT) != 0;
            k.ctrl = (mod & KMOD_CTRL) != 0;
            k.alt = alt;
            // A key with neither a layout name nor a scancode name is dropped, as nothing could
            // identify it.
            if (!k.key.empty()) {
                out.input.emplace_back(std::move(k));
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also makes mouse events out of touches. Those are skipped because the finger
            // arrives as a TouchEvent, and one tap would otherwise count twice.
            if (e.button.which != SDL_TOUCH_MOUSEID) {
                out.input.emplace_back(MouseButtonEvent{
                    to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                    e.button.button, e.type == SDL_MOUSEBUTTONDOWN});
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                out.input.emplace_back(MouseMotionEvent{
                    to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                    delta_to_pixels(static_cast<float>(e.motion.xrel),
                                    static_cast<float>(e.motion.yrel))});
            }
            break;
        case SDL_MOUSEWHEEL:
            out.input.emplace_back(MouseWheelEvent{{e.wheel.preciseX, e.wheel.preciseY}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            TouchEvent t;
            t.finger = static_cast<std::int64_t>(e.tfinger.fingerId);
            t.phase = e.type == SDL_FINGERDOWN ? FingerPhase::Began
                      : e.type == SDL_FINGERUP ? FingerPhase::Ended
                                               : FingerPhase::Moved;
            t.position = touch_to_pixels(e.tfinger.x, e.tfinger.y);
            const PixelSize px = window.drawable_size();
            // The y sign flips because SDL's runs down the window: a dy of 0.1 on a drawable 720
            // pixels high gives -72.
            t.delta = {e.tfinger.dx * static_cast<float>(px.width),
                       -e.tfinger.dy * static_cast<float>(px.height)};
            t.pressure = e.tfinger.pressure;
            out.input.emplace_back(t);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is the device index here; button and axis events carry the instance id.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                // Opening a pad again returns the same handle with its reference count raised, so
                // the close below drops just the extra reference and the stored handle stays
                // valid.
                if (auto it = controllers.find(id); it != controllers.end()) {
                    SDL_GameControllerClose(c);  // already open: SDL reports some pads twice
                } else {
                    controllers[id] = c;
                    out.input.emplace_back(ControllerDeviceEvent{id, true});
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here `which` is the instance id, unlike in the added event, so it finds the map
            // entry directly.
            if (auto it = controllers.find(e.cdevice.which); it != controllers.end()) {
                SDL_GameControllerClose(it->second);
                controllers.erase(it);
            }
            out.input.emplace_back(ControllerDeviceEvent{e.cdevice.which, false});
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // SDL returns null for a button it cannot name; the event then carries an empty name.
            const char* name = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(e.cbutton.button));
            out.input.emplace_back(ControllerButtonEvent{
                e.cbutton.which, name != nullptr ? name : "", e.type == SDL_CONTROLLERBUTTONDOWN});
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* name = SDL_GameControllerGetStringForAxis(
                static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            // SDL's axis range is -32768 to 32767, so full negative travel divides to slightly
            // below -1 and is clamped; 32767 gives exactly 1.
            out.input.emplace_back(
                ControllerAxisEvent{e.caxis.which, name != nullptr ? name : "",
                                    std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f)});
            break;
        }
        case SDL_SENSORUPDATE: {
            SDL_Sensor* s = SDL_SensorFromInstanceID(e.sensor.which);
            if (s != nullptr && SDL_SensorGetType(s) == SDL_SENSOR_ACCEL) {
                // SDL reports the push that holds the device up (+y when upright); the game
                // reads gravity's pull, so that lowering the right side reads a positive x.
                out.input.emplace_back(
                    AccelerometerEvent{-Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) /
                                       SDL_STANDARD_GRAVITY});
            }
            break;
        }
        default:
            break;
    }
}

EventPump::EventPump(const Window& window) : impl_(std::make_unique<Impl>(window)) {}

// Defined here, where Impl is a complete type, so that the owning pointer can destroy it.
EventPump::~EventPump() = default;

FrameEvents EventPump::poll() {
    FrameEvents out;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        impl_->handle(e, out);
    }
    // Browser motion arrives through a callback, not SDL's queue, so it is collected after the
    // queue is empty: at most one reading a poll, the newest. It is already gravity's pull in
    // standard gravities, so it needs none of the sensor branch's conversion.
    if (const std::optional<Vec3> reading = impl_->motion.take()) {
        out.input.emplace_back(AccelerometerEvent{*reading});
    }
    return out;
}

FrameEvents EventPump::wait(int timeout_ms) {
    FrameEvents out;
    SDL_Event e;
    // Sleeps for at most timeout_ms until a first event comes, then takes whatever else is queued
    // without waiting again. On a timeout the result is empty.
    if (SDL_WaitEventTimeout(&e, timeout_ms) != 0) {
        impl_->handle(e, out);
        while (SDL_PollEvent(&e) != 0) {
            impl_->handle(e, out);
        }
    }
    return out;
}

bool EventPump::has_accelerometer() const {
    // The answer may turn from false to true while running: the first browser reading that poll
    // takes marks motion as available.
    return !impl_->sensors.empty() || impl_->motion.available();
}

}  // namespace kb
