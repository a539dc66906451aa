#include "world/scene_looks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/wheel_settings.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "level_play/level_complete.h"
#include "level_play/parked_banner.h"
#include "world/car_body.h"
#include "world/props.h"
#include "world/surface_materials.h"

namespace kb {

bool BayOutlineAid::enabled = true;

namespace {

// The drawn tyres' width: inside the narrowest car's body box with the wheels where they
// stand.
constexpr float kTyreWidth = 0.2f;

// A child that scales everything drawn under it, so props of a standard size fit a piece.
GameObject& look_root(GameObject& parent, const Vec3& scale = Vec3(1.0f)) {
    GameObject& look = parent.engine().create_object("Look", &parent);
    look.transform().set_local_scale(scale);
    return look;
}

GameObject& part(GameObject& parent, const std::string& name, std::shared_ptr<const Mesh> mesh,
                 const Material& material, const Vec3& position, const Vec3& scale,
                 const Vec3& euler = Vec3(0.0f)) {
    return add_part(parent.engine(), parent, name, std::move(mesh), material, position, scale,
                    euler);
}

Material glowing(unsigned hex, const Vec3& emission) {
    Material m = Material::colored(rgb_hex(hex));
    m.emission = emission;
    return m;
}

// Takes a standard prop made at the origin and hangs it under `parent`, scaled to `size`
// from the prop's own `made` size.
void adopt(GameObject& prop, GameObject& parent, const Vec3& size, const Vec3& made) {
    GameObject& look = look_root(parent, size / made);
    prop.set_parent(&look, false);
    prop.transform().set_local_position(Vec3(0.0f));
    prop.transform().set_local_rotation(Quat(1, 0, 0, 0));
}

// A hash of a parked car's place, so a row of cars is mixed but the same level always looks
// the same.
unsigned place_hash(const Vec3& position) {
    const auto cell = [](float v) { return static_cast<unsigned>(std::lround(v * 4.0f) + 100000); };
    return (cell(position.x) * 2654435761u) ^ (cell(position.z) * 40503u);
}

unsigned parked_car_colour(const Vec3& position) {
    constexpr std::size_t kCount = std::size(palette::kParkedCars);
    return palette::kParkedCars[(place_hash(position) >> 4) % kCount];
}

BodyStyle parked_car_style(const Vec3& position) {
    return static_cast<BodyStyle>((place_hash(position) >> 9) % kBodyStyleCount);
}

}  // namespace

void add_ground_look(GameObject& ground, const Vec2& lot_size) {
    GameObject& field = make_ground(ground.engine(), lot_size);
    field.set_name("Look");
    field.set_parent(&ground, false);
}

void add_piece_look(GameObject& piece, const LevelPiece& layout_piece) {
    Engine& engine = piece.engine();
    const Vec3& s = layout_piece.size;
    switch (layout_piece.kind) {
        case PieceKind::Cone:
            adopt(make_cone(engine, "Cone", Vec3(0.0f)), piece, s, {0.42f, 0.73f, 0.42f});
            break;
        case PieceKind::Wall: {
            // Walls run along their longer side.
            const bool along_x = s.x >= s.z;
            GameObject& wall = make_wall(engine, "Wall", Vec3(0.0f), 0.0f, along_x ? s.x : s.z);
            GameObject& look = look_root(piece, {1.0f, s.y / 0.9f, 1.0f});
            wall.set_parent(&look, false);
            wall.transform().set_local_euler_angles({0.0f, along_x ? 0.0f : 90.0f, 0.0f});
            wall.transform().set_local_scale({1.0f, 1.0f, (along_x ? s.z : s.x) / 0.35f});
            break;
        }
        case PieceKind::Kerb: {
            GameObject& look = look_root(piece);
            part(look, "Stone", Mesh::box(), concrete_material(0xd8d3c8, {std::max(s.x, s.z), s.y}),
                 {0, 0.5f * s.y, 0}, s);
            break;
        }
        case PieceKind::ParkedCar: {
            // Drawn to fill its collider: every style stands in the piece's own box.
            GameObject& car = make_standing_car(engine, "ParkedCar", Vec3(0.0f), 0.0f,
                                                parked_car_style(layout_piece.position),
                                                parked_car_colour(layout_piece.position), s);
            car.set_parent(&look_root(piece), false);
            car.transform().set_local_position(Vec3(0.0f));
            car.transform().set_local_rotation(Quat(1, 0, 0, 0));
            // Darkest under the body, fading out just past its sides.
            add_contact_shadow(piece, Vec2(s.x + 0.35f, s.z + 0.3f), 0.6f);
        } break;
        case PieceKind::Block: {
            GameObject& look = look_root(piece);
            const float face = std::max(s.x, s.z);
            part(look, "Block", Mesh::box(), concrete_material(palette::kWall, {face, s.y}),
                 {0, 0.5f * s.y, 0}, s);
            part(look, "Stripe", Mesh::box(),
                 concrete_material(palette::kWallStripe, {face, 0.15f * s.y}), {0, 0.8f * s.y, 0},
                 {s.x * 1.02f, 0.15f * s.y, s.z * 1.02f});
            add_contact_shadow(piece, Vec2(s.x + 0.5f, s.z + 0.5f), 0.45f);
            break;
        }
        case PieceKind::Barrel: {
            GameObject& look = look_root(piece);
            part(look, "Drum", Mesh::cylinder(), matte_material(0x2f5fa8), {0, 0.5f * s.y, 0}, s);
            for (float h : {0.3f, 0.7f}) {
                part(look, "Ring", Mesh::cylinder(), matte_material(palette::kPaint),
                     {0, h * s.y, 0}, {s.x * 1.03f, 0.06f * s.y, s.z * 1.03f});
            }
            add_contact_shadow(piece, Vec2(1.6f * s.x, 1.6f * s.z), 0.5f);
            break;
        }
        case PieceKind::Tree: {
            GameObject& look = look_root(piece);
            part(look, "Trunk", Mesh::cylinder(), matte_material(0x7a5634), {0, 0.2f * s.y, 0},
                 {0.18f * s.x, 0.4f * s.y, 0.18f * s.z});
            part(look, "Crown", Mesh::cone(), matte_material(0x3f8a45), {0, 0.65f * s.y, 0},
                 {s.x, 0.7f * s.y, s.z});
            add_contact_shadow(piece, Vec2(0.6f * s.x, 0.6f * s.z), 0.4f);
            break;
        }
        case PieceKind::Lamp: {
            GameObject& look = look_root(piece);
            // A street lamp: a footed pole, an arm reaching out at the top, and a hood over
            // a glowing lens at the arm's end.
            const Material metal = matte_material(0x5b6168);
            const float pole = 0.5f * std::min(s.x, s.z);
            const float arm = std::max(0.9f, 0.18f * s.y);
            part(look, "Foot", Mesh::cylinder(), metal, {0, 0.25f, 0},
                 {2.2f * pole, 0.5f, 2.2f * pole});
            part(look, "Pole", Mesh::cylinder(), metal, {0, 0.5f * s.y, 0}, {pole, s.y, pole});
            part(look, "Arm", Mesh::box(), metal, {0, s.y - 0.05f, 0.5f * arm},
                 {0.6f * pole, 0.1f, arm});
            part(look, "Hood", Mesh::box(), metal, {0, s.y - 0.02f, arm}, {0.5f, 0.16f, 0.7f});
            part(look, "Lens", Mesh::box(), glowing(0xfff2c4, {0.9f, 0.82f, 0.55f}),
                 {0, s.y - 0.12f, arm}, {0.4f, 0.05f, 0.6f});
            break;
        }
        case PieceKind::Ramp: {
            GameObject& look = look_root(piece);
            part(look, "Ramp", Mesh::box(), concrete_material(0x9aa0a6, {s.x, s.z}),
                 {0, 0.5f * s.y, 0}, s);
            break;
        }
    }
}

namespace {

// A layer over the finish bay's paint that shows the parking judge: while the car is wholly
// inside the lines a green outline lies over the paint and a green column rises over the bay
// as the hold fills, gone again when the car leaves or moves.
class BayHoldLook : public Component {
    KB_COMPONENT(BayHoldLook)
  public:
    Ref<LevelComplete> judge;
    Ref<GameObject> outline;  // the green lines, shown while the car is inside
    Ref<GameObject> column;   // scaled in height with the hold
    Ref<GameObject> glow;     // the bay's own column of light, hidden while the green one shows
    float column_height = 2.2f;

    void update() override {
        const LevelComplete* j = judge.get();
        const bool inside =
            BayOutlineAid::enabled && j != nullptr && (j->car_inside() || j->result().parked);
        const float fill = j != nullptr ? j->hold_fill() : 0.0f;
        if (outline) {
            outline->set_active(inside);
        }
        if (glow) {
            glow->set_active(!inside);
        }
        if (column) {
            column->set_active(inside && fill > 0.0f);
            Vec3 scale = column->transform().local_scale();
            scale.y = std::max(0.01f, fill) * column_height;
            column->transform().set_local_scale(scale);
            column->transform().set_local_position({0.0f, 0.5f * scale.y, 0.0f});
        }
    }
};

KB_REGISTER_COMPONENT(BayHoldLook) {}

}  // namespace

void add_finish_look(GameObject& finish, const LevelZone& zone) {
    GameObject& bay = make_parking_bay(finish.engine(), "Look", Vec3(0.0f), 0.0f,
                                       {zone.size.x, zone.size.z}, true);
    bay.set_parent(&finish, false);

    // The judge's layer: a green outline a hair over the paint, and the hold column.
    constexpr unsigned kParkedGreen = 0x35d06a;
    GameObject& layer = finish.engine().create_object("HoldLook", &finish);
    GameObject& outline = finish.engine().create_object("HoldOutline", &layer);
    Material green = glowing(kParkedGreen, {0.1f, 0.45f, 0.18f});
    const float line = 0.17f;
    const float hx = 0.5f * zone.size.x;
    const float hz = 0.5f * zone.size.z;
    const float y = 0.014f;
    part(outline, "LineLeft", Mesh::plane(), green, {-hx, y, 0}, {line, 1, zone.size.z + line});
    part(outline, "LineRight", Mesh::plane(), green, {hx, y, 0}, {line, 1, zone.size.z + line});
    part(outline, "LineEnd", Mesh::plane(), green, {0, y, hz}, {zone.size.x + line, 1, line});
    part(outline, "LineStart", Mesh::plane(), green, {0, y, -hz}, {zone.size.x + line, 1, line});
    outline.set_active(false);
    Material fill = Material::colored(rgb_hex(kParkedGreen, 0.3f));
    fill.lit = false;
    GameObject& column =
        part(layer, "HoldColumn", Mesh::box(), fill, Vec3(0.0f), {zone.size.x, 0.01f, zone.size.z});
    column.get_component<MeshRenderer>()->cast_shadows = false;
    column.set_active(false);

    auto& look = layer.add_component<BayHoldLook>();
    look.outline = outline.ref();
    look.column = column.ref();
    if (GameObject* own_glow = bay.find_descendant("Glow")) {
        look.glow = own_glow->ref();
    }
    if (LevelComplete* judge = finish.get_component<LevelComplete>()) {
        look.judge = ref_to(*judge);
    } else if (GameObject* child = finish.find_descendant("Finish")) {
        if (LevelComplete* found = child->get_component<LevelComplete>()) {
            look.judge = ref_to(*found);
        }
    }
}

void add_parked_banner(GameObject& finish_camera) {
    auto& chime = finish_camera.add_component<AudioSource>(make_clip("parked_chime", 1.2f));
    chime.play_on_awake = false;
    finish_camera.add_component<ParkedBanner>().chime = ref_to(chime);
}

void add_car_fittings_look(GameObject& car) {
    // A dark patch under the body where it meets the ground, as wide as the drawn body; a
    // few centimetres up so that it stays above the ground while the springs compress.
    if (GameObject* body = car.find_child("Look")) {
        Vec2 half(0.0f);
        for (GameObject* piece : body->children()) {
            if (const MeshRenderer* r = piece->get_component<MeshRenderer>(); r && r->mesh) {
                const Vec3 lo = r->mesh->bounds_min();
                const Vec3 hi = r->mesh->bounds_max();
                half = glm::max(half, Vec2(std::max(-lo.x, hi.x), std::max(-lo.z, hi.z)));
            }
        }
        if (half.x > 0.0f && half.y > 0.0f) {
            GameObject& patch = add_contact_shadow(car, 2.0f * half + Vec2(0.35f, 0.3f), 0.6f);
            patch.transform().set_local_position({0.0f, 0.05f, 0.0f});
        }
    }
    const WheelSettings wheel_settings;
    for (const char* name : {"WheelMeshFL", "WheelMeshFR", "WheelMeshRL", "WheelMeshRR"}) {
        if (GameObject* wheel = car.find_descendant(name)) {
            // The wheel object turns about its x axis, the tyre's axle.
            add_wheel_look(*wheel, wheel_settings.radius, kTyreWidth);
        }
    }
    struct Lamp {
        const char* name;
        unsigned color;
        Vec3 light;
    };
    for (const Lamp& lamp : {Lamp{"BrakeLightLeft", 0xff2a1f, {1.0f, 0.1f, 0.05f}},
                             Lamp{"BrakeLightRight", 0xff2a1f, {1.0f, 0.1f, 0.05f}},
                             Lamp{"ReverseLightLeft", 0xfff6e8, {1.0f, 0.98f, 0.9f}},
                             Lamp{"ReverseLightRight", 0xfff6e8, {1.0f, 0.98f, 0.9f}}}) {
        GameObject* o = car.find_descendant(lamp.name);
        if (o == nullptr) {
            continue;
        }
        part(*o, "Lens", Mesh::box(), glowing(lamp.color, lamp.light), Vec3(0.0f),
             {0.28f, 0.12f, 0.04f});
        o->add_component<PointLight>(lamp.light, 1.2f, 4.0f);
    }
}

}  // namespace kb
