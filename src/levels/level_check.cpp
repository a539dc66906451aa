/*
 * Tests a parsed layout for playability by reducing the car, the bay and the barriers to flat
 * rectangles and comparing them. check_layout first gathers the barriers, the lot's four walls
 * among them, then tests start, bay and route against that one list and collects a text per fault.
 * check_all_levels loads each level file, runs the same checks and adds the results to the
 * caller's lines.
 */
#include "levels/level_check.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "levels/level_footprint.h"
#include "levels/level_library.h"

namespace kb {

namespace {

// Pieces that are not barriers, such as trees and ramps, are left out, so no check below sees
// them.
std::vector<Footprint> barrier_prints(const LevelLayout& layout) {
    std::vector<Footprint> out;
    for (const LevelPiece& piece : layout.pieces) {
        if (piece.barrier) {
            out.push_back(zone_footprint({piece.position, piece.size, piece.yaw}));
        }
    }
    // The lot's boundary walls, as the layout builder puts them.
    const Footprint lot = zone_footprint(layout.lot);
    // Half the wall's thickness. Each wall is 0.3 m thick and stands inside the lot's edge: on a
    // lot with a half depth of 20 m its centre is at 19.85 and it covers 19.7 to 20.
    const float t = 0.15f;
    const Vec2 h = lot.half_size;
    for (const auto& [center, half] :
         {std::pair{Vec2(0, h.y - t), Vec2(h.x, t)}, std::pair{Vec2(0, -h.y + t), Vec2(h.x, t)},
          std::pair{Vec2(h.x - t, 0), Vec2(t, h.y)}, std::pair{Vec2(-h.x + t, 0), Vec2(t, h.y)}}) {
        // The centres above are in the lot's own axes; footprint_point and the lot's yaw turn the
        // walls with the lot.
        out.push_back({footprint_point(lot, center), half, lot.yaw});
    }
    return out;
}

bool touches_any(const Footprint& f, const std::vector<Footprint>& barriers) {
    for (const Footprint& b : barriers) {
        // A gap of exactly 0 counts as touching.
        if (footprint_gap(f, b) <= 0.0f) {
            return true;
        }
    }
    return false;
}

bool on_lot(const LevelLayout& layout, const Vec3& p, float margin) {
    Footprint lot = zone_footprint(layout.lot);
    // The margin comes off each half size, so the lot shrinks by that much on every side. The
    // point is then tested as a square 2 cm wide.
    lot.half_size -= Vec2(margin);
    return corners_inside({Vec2(p.x, p.z), Vec2(0.01f), 0.0f}, lot) == 1.0f;
}

}  // namespace

// Faults are collected rather than stopping at the first, so one run reports them together; only
// an excess of pieces ends the checks early.
std::vector<std::string> check_layout(const LevelLayout& layout) {
    std::vector<std::string> faults;
    if (layout.pieces.size() > kMaxLevelPieces) {
        // Such a level cannot be played; its other checks would only take long to say more.
        faults.push_back("pieces: " + std::to_string(layout.pieces.size()) +
                         " pieces, more than the " + std::to_string(kMaxLevelPieces) +
                         " a level may have");
        return faults;
    }
    const std::vector<Footprint> barriers = barrier_prints(layout);
    const float car_half_width = 0.5f * kLargestCarWidth;
    const float car_half_length = 0.5f * kLargestCarLength;

    // The added 0.3 m is the full thickness of the boundary walls.
    if (!on_lot(layout, layout.start_position, car_half_length + 0.3f)) {
        faults.push_back("start.position: the car must start on the lot, clear of its boundary");
    }
    const float yaw = layout.start_rotation.y;
    const Footprint start_car{Vec2(layout.start_position.x, layout.start_position.z),
                              Vec2(car_half_width, car_half_length), yaw};
    if (touches_any(start_car, barriers)) {
        faults.push_back("start.position: the car starts touching a barrier");
    }
    // A car length of clear ground in front of the car.
    const Footprint ahead{footprint_point(start_car, Vec2(0.0f, 2.0f * car_half_length + 0.05f)),
                          Vec2(car_half_width, car_half_length), yaw};
    // The box begins 0.05 m past the car's front: with a half length of 2 m its centre lies 4.05 m
    // ahead and it covers 2.05 to 6.05 m.
    if (touches_any(ahead, barriers)) {
        faults.push_back("start.rotation: the car faces a barrier less than a car length away");
    }

    const FinishBay& bay = layout.finish;
    const Footprint bay_print = zone_footprint(bay.zone);
    // The corners are tested as well as the centre, since a bay near the edge can have its centre
    // on the lot and a corner outside.
    if (!on_lot(layout, bay.zone.position, 0.0f) ||
        corners_inside(bay_print, zone_footprint(layout.lot)) < 1.0f) {
        faults.push_back("finish.position: the bay must lie on the lot");
    }
    // A barrier may graze the lines (a cone on the bay's corner) but must leave the inside
    // clear, a hand's width in from the lines' inner edges, for the car to park in.
    Footprint inner = zone_footprint_in(bay_inner_zone(bay), bay_print);
    // 0.1 off each half size makes the box 0.2 m narrower and shorter in all.
    inner.half_size -= Vec2(0.1f);
    if (touches_any(inner, barriers)) {
        faults.push_back("finish: a barrier stands inside the bay's lines");
    }
    // The side opposite the entry: a strip just past the line, most of its length.
    const Vec2 h = bay_print.half_size;
    Footprint closed;
    if (bay.entry == BayEntry::End) {
        // The strip covers 0.05 to 0.65 m past the line (0.35 plus or minus 0.3) and the middle 60
        // % of its length. The fault text below quotes the 0.65, so change them together.
        closed = {footprint_point(bay_print, Vec2(0.0f, h.y + 0.35f)), Vec2(0.3f * h.x, 0.3f),
                  bay.zone.yaw};
    } else {
        // A bay entered from the left must be closed on its positive local x side, one entered
        // from the right on the negative side.
        const float side = bay.entry == BayEntry::Left ? 1.0f : -1.0f;
        closed = {footprint_point(bay_print, Vec2(side * (h.x + 0.35f), 0.0f)),
                  Vec2(0.3f, 0.3f * h.y), bay.zone.yaw};
    }
    // The boundary walls are in the list too, so a bay against the lot's edge can be closed by
    // one.
    if (!touches_any(closed, barriers)) {
        faults.push_back(
            "finish: the bay's far side must be closed by a kerb, wall or parked car within "
            "0.65 m of its line");
    }

    for (std::size_t i = 0; i < layout.route.size(); ++i) {
        if (!on_lot(layout, layout.route[i].position, car_half_width)) {
            faults.push_back("route[" + std::to_string(i) + "].position: off the lot");
        }
    }
    // A layout without a route is accepted. Only the last point has to lie in the bay; the others
    // need only be on the lot.
    if (!layout.route.empty()) {
        const Vec3& end = layout.route.back().position;
        if (corners_inside({Vec2(end.x, end.z), Vec2(0.01f), 0.0f}, bay_print) < 1.0f) {
            faults.push_back("route[" + std::to_string(layout.route.size() - 1) +
                             "].position: the route must end in the bay");
        }
    }
    return faults;
}

bool check_all_levels(std::vector<std::string>& lines) {
    bool ok = true;
    for (int level = 1; level <= kLevelCount; ++level) {
        const std::filesystem::path file = level_file_path(level);
        // The try block covers a single level, so a file that cannot be loaded does not stop the
        // rest from being checked.
        try {
            const LevelLayout layout = load_level_file(file, level);
            const std::vector<std::string> faults = check_layout(layout);
            if (faults.empty()) {
                lines.push_back("level " + std::to_string(level) + ": ok");
            }
            for (const std::string& fault : faults) {
                lines.push_back(file.string() + ": " + fault);
                ok = false;
            }
        } catch (const LevelFileError& e) {
            // The exception's text already begins with the file's name, so none is added here.
            lines.push_back(e.what());
            ok = false;
        }
    }
    return ok;
}

}  // namespace kb
