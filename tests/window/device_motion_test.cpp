// A browser's motion reading becomes the game's tilt along the picture's axes, whichever way
// the phone is turned.
#include "engine/window/device_motion.h"

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(DeviceMotion, ReadingsFollowThePictureAndGravityPointsUp) {
    constexpr float g = 9.80665f;
    struct Case {
        Vec3 reading;  // m/s^2 along the upright phone's axes
        int angle;
        bool inverted;
        Vec3 expected;  // in g along the picture's axes
    };
    const Case cases[] = {
        // Upright, lying flat: gravity out of the screen.
        {{0, 0, g}, 0, false, {0, 0, 1}},
        // Sideways (turned anticlockwise), its right edge lowered: the phone's +y side is
        // the picture's left, so the picture's right side is down.
        {{0, g, 0}, 90, false, {-1, 0, 0}},
        {{g, 0, 0}, 90, false, {0, 1, 0}},
        // Turned the other way.
        {{0, g, 0}, 270, false, {1, 0, 0}},
        {{0, g, 0}, -90, false, {1, 0, 0}},
        {{g, 0, 0}, 180, false, {-1, 0, 0}},
        // A browser that reports gravity downwards reads the same once undone.
        {{0, 0, -g}, 0, true, {0, 0, 1}},
        {{0, -g, 0}, 90, true, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " inverted " << c.inverted);
        const Vec3 out = DeviceMotion::to_screen(c.reading, c.angle, c.inverted);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
    }
}

}  // namespace
}  // namespace kb
