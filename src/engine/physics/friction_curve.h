#pragma once
// A tyre friction curve: the friction coefficient a tyre develops as a function of how much
// it slips. From no slip it rises to its peak (the extremum) and then falls smoothly to the
// sliding value (the asymptote), where it stays. Force = value x stiffness x load.
//
//   value
//     |      extremum
//     |    .-'''-.
//     |   /       '-._____________ asymptote
//     |  /
//     | /
//     +-------------------------------- slip
//
// For the longitudinal curve the slip is the slip ratio (0 rolling, 1 spinning or locked);
// for the lateral curve it is the slip angle in degrees.
namespace kb {

struct FrictionCurve {
    float extremum_slip = 0.1f;
    float extremum_value = 1.0f;
    float asymptote_slip = 0.6f;
    float asymptote_value = 0.75f;
    // Grip multiplier of the whole curve (1 = as given).
    float stiffness = 1.0f;

    // Value for a slip of either sign.
    float evaluate(float slip) const;
    float peak() const;
};

}  // namespace kb
