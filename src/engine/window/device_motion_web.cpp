#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/window/device_motion.h"

namespace kb {

namespace {

// clang-format off
// (JavaScript: the formatter would split its operators.)

// Degrees the picture is turned from the phone's upright position.
EM_JS(int, screen_angle, (), {
    if (screen.orientation && typeof screen.orientation.angle == "number") {
        return screen.orientation.angle;
    }
    return typeof window.orientation == "number" ? window.orientation : 0;
});

// Some phones' browsers report gravity pointing down rather than up.
EM_JS(int, reports_gravity_down, (), {
    var agent = navigator.userAgent;
    var apple = agent.indexOf("iPhone") >= 0 || agent.indexOf("iPad") >= 0 ||
                (navigator.platform == "MacIntel" && navigator.maxTouchPoints > 1);
    return apple ? 1 : 0;
});

// Whether the browser can report device motion on a device that is held (a touch screen).
EM_JS(int, has_device_motion, (), {
    var touch = "ontouchstart" in window || navigator.maxTouchPoints > 0;
    return typeof DeviceMotionEvent != "undefined" && touch ? 1 : 0;
});

// clang-format on

}  // namespace

struct DeviceMotionCallback {
    static EM_BOOL on_motion(int, const EmscriptenDeviceMotionEvent* e, void* data) {
        auto* motion = static_cast<DeviceMotion*>(data);
        // The event's "supported fields" are not looked at: some runtimes work them out
        // without storing them, so they read 0 on every event. A reading with no gravity
        // in it comes as zeros (or not-a-number), which is what is checked instead.
        const Vec3 reading(static_cast<float>(e->accelerationIncludingGravityX),
                           static_cast<float>(e->accelerationIncludingGravityY),
                           static_cast<float>(e->accelerationIncludingGravityZ));
        if (!std::isfinite(reading.x) || !std::isfinite(reading.y) || !std::isfinite(reading.z) ||
            reading == Vec3(0.0f)) {
            return EM_FALSE;  // no sensor at all (a desktop browser sends zeros)
        }
        motion->latest_ =
            DeviceMotion::to_screen(reading, screen_angle(), motion->reports_gravity_down_);
        motion->fresh_ = true;
        return EM_FALSE;
    }
};

DeviceMotion::DeviceMotion()
    : available_(has_device_motion() != 0), reports_gravity_down_(reports_gravity_down() != 0) {
    emscripten_set_devicemotion_callback(this, EM_FALSE, &DeviceMotionCallback::on_motion);
}

DeviceMotion::~DeviceMotion() {
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
}

std::optional<Vec3> DeviceMotion::take() {
    if (!fresh_) {
        return std::nullopt;
    }
    fresh_ = false;
    available_ = true;  // it reports after all (a tablet with no touch screen, say)
    return latest_;
}

}  // namespace kb
