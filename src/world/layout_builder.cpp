/*
 * Turns a level layout into game objects in two stages. build_layout makes an inactive root at
 * once and stores a build function holding its own copy of the layout; LevelContent runs that
 * function when the root is first switched on. build_layout_content then makes the starts, the
 * finish, the boundary, the pieces, the key zones and the show/hide pairs, and the scenery if
 * asked for. Pieces come before the pairs, because a pair finds its objects by piece name.
 */
#include "world/layout_builder.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "level_play/check_barrier.h"
#include "level_play/check_last.h"
#include "level_play/level_complete.h"
#include "level_play/player_position.h"
#include "level_play/player_pref1.h"
#include "world/level_content.h"
#include "world/places/place_scenery.h"
#include "world/props.h"
#include "world/scene_looks.h"

namespace kb {

namespace {

// A box collider standing on the object's origin (positions are bottom centres).
BoxCollider& add_standing_box(GameObject& object, const Vec3& size, bool trigger) {
    auto& box = object.add_component<BoxCollider>();
    box.set_size(size);
    // The centre is raised by half the height: a box 2 m tall gets its centre at y = 1 and so
    // reaches from 0 to 2.
    box.set_center({0.0f, size.y * 0.5f, 0.0f});
    box.set_trigger(trigger);
    return box;
}

void place(GameObject& object, const Vec3& position, float yaw) {
    // Both values are relative to the parent, so the lot's walls follow the yaw of the boundary
    // object they hang under.
    object.transform().set_local_position(position);
    object.transform().set_local_euler_angles({0.0f, yaw, 0.0f});
}

// How the failure panel names a barrier the car touched.
const char* barrier_words(PieceKind kind) {
    switch (kind) {
        case PieceKind::Cone:
            return "a cone";
        case PieceKind::Wall:
            return "the wall";
        case PieceKind::Kerb:
            return "a kerb";
        case PieceKind::ParkedCar:
            return "a parked car";
        case PieceKind::Block:
            return "a concrete block";
        case PieceKind::Barrel:
            return "a barrel";
        case PieceKind::Tree:
            return "a tree";
        case PieceKind::Lamp:
            return "a lamp post";
        case PieceKind::Ramp:
            return "a ramp";
    }
    // Reached by a kind that has no case above, so the panel still has words to show.
    return "something";
}

void add_barrier(GameObject& object, const LevelPiece& piece) {
    add_standing_box(object, piece.size, false);
    // Every piece is solid, but only one flagged as a barrier gets the tag and the check; the
    // others can be touched without it.
    if (piece.barrier) {
        object.set_tag("Barrier");
        object.add_component<CheckBarrier>().what = barrier_words(piece.kind);
    }
    add_piece_look(object, piece);
}

// A low wall along each edge of the lot, just inside it: driving off the lot touches it.
void build_lot_boundary(Engine& engine, GameObject& root, const LevelZone& lot) {
    constexpr float kThickness = 0.3f;
    GameObject& boundary = engine.create_object("LotBoundary", &root);
    place(boundary, lot.position, lot.yaw);
    const float hx = 0.5f * lot.size.x;
    const float hz = 0.5f * lot.size.z;
    const float t = 0.5f * kThickness;
    struct Side {
        const char* name;
        Vec3 position;
        Vec3 size;
    };
    // The north and south walls run the full width, and the east and west ones are shorter by two
    // thicknesses so that the corners do not overlap. For a lot 20 by 30, t is 0.15: the north
    // wall fills z from 14.7 to 15, and the east wall is 29.4 long, ending at 14.7.
    const Side sides[4] = {
        {"LotWallNorth", {0.0f, 0.0f, hz - t}, {lot.size.x, lot.size.y, kThickness}},
        {"LotWallSouth", {0.0f, 0.0f, -hz + t}, {lot.size.x, lot.size.y, kThickness}},
        {"LotWallEast", {hx - t, 0.0f, 0.0f}, {kThickness, lot.size.y, lot.size.z - 4.0f * t}},
        {"LotWallWest", {-hx + t, 0.0f, 0.0f}, {kThickness, lot.size.y, lot.size.z - 4.0f * t}},
    };
    for (const Side& side : sides) {
        GameObject& wall = engine.create_object(side.name, &boundary);
        place(wall, side.position, 0.0f);
        // The barrier flag keeps its default here, and that default decides whether add_barrier
        // tags and checks these walls.
        LevelPiece piece;
        piece.kind = PieceKind::Wall;
        piece.size = side.size;
        add_barrier(wall, piece);
    }
}

void build_layout_content(Engine& engine, GameObject& root, const LevelLayout& level_layout,
                          const std::vector<Ref<GameObject>>& cars, bool with_place) {
    const LevelLayout* layout = &level_layout;
    // The start: one placement per car, so whichever car the player chose is put there.
    for (std::size_t i = 0; i < cars.size(); ++i) {
        GameObject& start = engine.create_object("PlayerPosition" + std::to_string(i + 1), &root);
        auto& p = start.add_component<PlayerPosition>();
        p.Player = cars[i];
        p.x = layout->start_position.x;
        p.y = layout->start_position.y;
        p.z = layout->start_position.z;
        p.a = layout->start_rotation.x;
        p.b = layout->start_rotation.y;
        p.c = layout->start_rotation.z;
    }

    // The start is a painted bay round the car, open ahead: the line across is behind it.
    GameObject& start_bay =
        make_parking_bay(engine, "StartBay", layout->start_position + Vec3(0.0f, 0.002f, 0.0f),
                         layout->start_rotation.y + 180.0f, {2.7f, 5.2f}, false);
    // make_parking_bay is given no parent, so the bay is hung under the root afterwards to belong
    // to the level.
    start_bay.set_parent(&root, true);

    GameObject& finish_camera = engine.create_object("FinishCamera", &root);
    // The position is set before look_at, since the aim depends on where the camera stands. The
    // target is half a metre above the bay's ground point.
    finish_camera.transform().set_position(layout->finish_camera);
    finish_camera.transform().look_at(layout->finish.zone.position + Vec3(0.0f, 0.5f, 0.0f));
    finish_camera.add_component<Camera>();
    add_parked_banner(finish_camera);
    finish_camera.set_active(false);

    // The painted bay, and at its centre the judge that completes the level once the car
    // stands parked inside its lines.
    const LevelZone& bay_zone = layout->finish.zone;
    GameObject& bay = engine.create_object("FinishBay", &root);
    place(bay, bay_zone.position, bay_zone.yaw);
    // Finish gets no placement of its own: as a child of the bay it takes the bay's position and
    // yaw.
    GameObject& finish = engine.create_object("Finish", &bay);
    auto& judge = finish.add_component<LevelComplete>();
    judge.endCam = finish_camera.ref();
    judge.bay_size = {bay_zone.size.x, bay_zone.size.z};
    judge.par_s = layout->par_s;
    add_finish_look(bay, bay_zone);

    build_lot_boundary(engine, root, layout->lot);

    // Only pieces the layout names are listed, in layout order, for the pairs further down.
    std::vector<std::pair<std::string, GameObject*>> named;
    int index = 0;
    for (const LevelPiece& piece : layout->pieces) {
        // The counter moves on only for unnamed pieces and is shared by all kinds: an unnamed
        // cone, a named wall and an unnamed barrel use 1, no number and 2.
        const std::string name =
            piece.name.empty() ? std::string(piece_kind_name(piece.kind)) + std::to_string(++index)
                               : piece.name;
        GameObject& object = engine.create_object(name, &root);
        place(object, piece.position, piece.yaw);
        add_barrier(object, piece);
        if (!piece.name.empty()) {
            named.emplace_back(piece.name, &object);
        }
    }

    int zone_index = 0;
    for (const PrefZone& zone : layout->pref_zones) {
        GameObject& object = engine.create_object("PrefZone" + std::to_string(++zone_index), &root);
        place(object, zone.zone.position, zone.zone.yaw);
        // A trigger rather than a solid box, so the car can drive into the zone.
        add_standing_box(object, zone.zone.size, true);
        object.add_component<PlayerPref1>().Key = zone.key;
    }

    // If two pieces share a name the first in the layout is found; a name that no piece has gives
    // an empty reference.
    auto find_named = [&](const std::string& name) {
        for (const auto& [n, o] : named) {
            if (n == name) {
                return o->ref();
            }
        }
        return Ref<GameObject>();
    };
    int pair_index = 0;
    for (const CheckLastPair& pair : layout->check_last) {
        GameObject& object =
            engine.create_object("CheckLast" + std::to_string(++pair_index), &root);
        auto& check = object.add_component<CheckLast>();
        check.N1 = find_named(pair.hide);
        check.N15 = find_named(pair.show);
    }

    if (with_place) {
        build_place_scenery(engine, root, layout->place, layout->lot, layout, cars);
    }
}
}  // namespace

GameObject& build_layout(Engine& engine, int level, const std::optional<LevelLayout>& layout,
                         const std::vector<GameObject*>& cars, bool with_place) {
    GameObject& root = engine.create_object("Level" + std::to_string(level));
    // Switched off before LevelContent is added below, so that on_enable waits for the level to be
    // switched on and finds build already set.
    root.set_active(false);
    // Without a layout the level is still an object with its usual name, but it has no
    // LevelContent, so switching it on builds nothing.
    if (!layout) {
        return root;
    }
    std::vector<Ref<GameObject>> car_refs;
    for (GameObject* car : cars) {
        // The pieces are built later, so references are kept instead of raw pointers. Each pointer
        // is followed here, so none may be null.
        car_refs.push_back(car->ref());
    }
    auto& content = root.add_component<LevelContent>();
    // The layout is copied out of the optional, because the caller's may be gone by the time the
    // level is switched on.
    content.build = [layout = *layout, car_refs, with_place](GameObject& into) {
        build_layout_content(into.engine(), into, layout, car_refs, with_place);
    };
    return root;
}

}  // namespace kb
