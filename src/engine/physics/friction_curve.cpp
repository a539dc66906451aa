#include "engine/physics/friction_curve.h"

#include <algorithm>
#include <cmath>

namespace kb {

float FrictionCurve::evaluate(float slip) const {
    const float s = std::fabs(slip);
    const float ex = std::max(extremum_slip, 1e-4f);
    const float as = std::max(asymptote_slip, ex + 1e-4f);
    float value = 0.0f;
    if (s <= ex) {
        // Rising part: steepest at no slip, flat at the peak.
        const float t = s / ex;
        value = extremum_value * t * (2.0f - t);
    } else if (s < as) {
        // Falling part: a smooth step from the peak to the sliding value.
        const float t = (s - ex) / (as - ex);
        value = extremum_value + (asymptote_value - extremum_value) * t * t * (3.0f - 2.0f * t);
    } else {
        value = asymptote_value;
    }
    return std::max(value, 0.0f) * std::max(stiffness, 0.0f);
}

float FrictionCurve::peak() const {
    return std::max(std::max(extremum_value, asymptote_value), 0.0f) * std::max(stiffness, 0.0f);
}

}  // namespace kb
