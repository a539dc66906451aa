// A browser's motion reading becomes the game's tilt along the picture's axes, whichever way
// the phone is turned: lowering the picture's right side steers right.
#include "engine/window/device_motion.h"

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(DeviceMotion, ReadingsBecomeGravitysPullAlongThePicture) {
    constexpr float g = 9.80665f;
    struct Case {
        Vec3 reading;  // m/s^2 along the upright phone's axes, the push holding it up
        int angle;
        bool gravity_down;
        Vec3 expected;  // gravity's pull in g along the picture's axes
    };
    const Case cases[] = {
        // Upright, lying flat face up: gravity pulls into the screen.
        {{0, 0, g}, 0, false, {0, 0, -1}},
        // Turned anticlockwise (angle 90: the phone's top at the picture's left), the
        // picture's right side lowered: the phone's top is up, so the push is along +y,
        // and gravity pulls to the picture's right, which steers right.
        {{0, g, 0}, 90, false, {1, 0, 0}},
        {{g, 0, 0}, 90, false, {0, -1, 0}},
        // Turned clockwise (270, or -90 as older browsers say): the phone's top is at the
        // picture's right, so the same right side lowered puts the top down.
        {{0, -g, 0}, 270, false, {1, 0, 0}},
        {{0, -g, 0}, -90, false, {1, 0, 0}},
        {{0, g, 0}, 270, false, {-1, 0, 0}},
        {{g, 0, 0}, 180, false, {1, 0, 0}},
        // A browser that reports gravity's pull itself reads the same.
        {{0, 0, -g}, 0, true, {0, 0, -1}},
        {{0, -g, 0}, 90, true, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " gravity down " << c.gravity_down
                                        << " reading " << c.reading.x << "," << c.reading.y);
        const Vec3 out = DeviceMotion::to_screen(c.reading, c.angle, c.gravity_down);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
    }
}

}  // namespace
}  // namespace kb
