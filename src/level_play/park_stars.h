#pragma once
// Stars for a finish, 1 to 3: one for parking at all, one for parking accurately (the car's
// centre near the bay's centre, its length along the bay's) and one for parking within the
// level's par time. Stars never change the cash a level pays.
#include <string>

#include "level_play/level_complete.h"

namespace kb {

struct StarRule {
    float across = 0.25f;  // m, the centre off the bay's centre across the bay, at most
    float along = 0.40f;   // m, along it, at most
    float angle = 5.0f;    // degrees off the bay's heading, at most
};

bool accurate(const ParkResult& result, const StarRule& rule = {});
// 0 for a result that is not a finish; `par_s` 0 means the level has no par time.
int park_stars(const ParkResult& result, float par_s, const StarRule& rule = {});

// The saved-progress keys of a level's best stars (1 to 3) and best time (milliseconds of
// game time from the start to parked); absent (0) until the level is first finished.
std::string stars_key(int level);
std::string best_ms_key(int level);
// The same for a player's own layout, prefixed by its id ("lot-1.Stars", "lot-1.BestMs"):
// ids are lower case, so they never meet a shipped level's keys.
std::string own_stars_key(const std::string& id);
std::string own_best_ms_key(const std::string& id);
// Stars drawn as text: `stars` filled ones, then empty ones up to `of`.
std::string star_text(int stars, int of = 3);

}  // namespace kb
