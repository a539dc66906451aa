#pragma once
// The settings of one wheel: size, spin inertia, suspension and tyre. The defaults suit a
// 1,200 to 1,500 kg car with four of them.
#include "engine/physics/friction_curve.h"

namespace kb {

struct WheelSettings {
    // Tyre radius (m): a 205/55 R16-sized wheel.
    float radius = 0.34f;
    // Mass of wheel and tyre (kg); the spin inertia is mass x radius² / 2, about 1.2 kg·m².
    float mass = 20.0f;

    // Suspension. The wheel's object marks the top of its travel: the wheel centre can rise
    // to it and drop `suspension_travel` below it. The spring pushes with
    // spring x (suspension_rest_length - length) while shorter than its rest length.
    // With 35,000 N/m a 1,300 kg car sags 9 cm and rides at about 1.6 Hz; the damper gives
    // it about 0.6 of critical damping, so it settles without bouncing.
    float suspension_travel = 0.3f;        // m
    float suspension_rest_length = 0.25f;  // m
    float spring = 35000.0f;               // N/m
    float damper = 4000.0f;                // N·s/m

    // Tyre: longitudinal slip ratio curve (peak at 10 % slip, a locked or spinning tyre keeps
    // 75 % of its grip, as on dry tarmac) and lateral slip angle curve in degrees (peak
    // at 8 degrees, sliding at 80 %).
    FrictionCurve forward_friction{0.1f, 1.0f, 0.6f, 0.75f, 1.0f};
    FrictionCurve sideways_friction{8.0f, 1.0f, 25.0f, 0.8f, 1.0f};
    // Rolling resistance coefficient: the torque that slows a free wheel is this x load x
    // radius; 0.015 is a car tyre on tarmac.
    float rolling_resistance = 0.015f;
    // Most power the drivetrain gives this wheel (W); 0 for no limit. Motor torque that
    // would drive the wheel harder is cut to power / spin, as an engine at full power can do
    // no more, so a wheel spinning on the spot does not wind up to thousands of rpm.
    float max_drive_power = 0.0f;
};

}  // namespace kb
