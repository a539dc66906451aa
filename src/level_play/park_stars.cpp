/*
 * Turns a parking result into a star count, builds the key names for saved bests, and draws stars
 * as text.
 */
#include "level_play/park_stars.h"

#include <cmath>

namespace kb {

// Offsets are signed, so their size is compared; a value exactly on its limit still passes.
bool accurate(const ParkResult& result, const StarRule& rule) {
    return std::fabs(result.across) <= rule.across && std::fabs(result.along) <= rule.along &&
           result.angle <= rule.angle;
}

int park_stars(const ParkResult& result, float par_s, const StarRule& rule) {
    if (!result.parked) {
        return 0;
    }
    // Without a par time this star can't be earned, so the most is 2. Parked accurately in 50 s
    // against a par of 45 gives 1 + 1 + 0 = 2.
    const bool in_time = par_s > 0.0f && result.seconds <= static_cast<double>(par_s);
    return 1 + (accurate(result, rule) ? 1 : 0) + (in_time ? 1 : 0);
}

std::string stars_key(int level) {
    return "Stars" + std::to_string(level);
}

std::string best_ms_key(int level) {
    return "BestMs" + std::to_string(level);
}

std::string own_stars_key(const std::string& id) {
    return id + ".Stars";
}

std::string own_best_ms_key(const std::string& id) {
    return id + ".BestMs";
}

std::string star_text(int stars, int of) {
    std::string out;
    for (int i = 0; i < of; ++i) {
        out += i < stars ? "\u2605" : "\u2606";
    }
    return out;
}

}  // namespace kb
