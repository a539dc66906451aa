/*
 * Builds the level's basic props out of primitive meshes stretched to size. Each prop maker
 * creates a parentless object and hangs the drawn parts under it through add_part, so a caller can
 * move, turn, rescale or re-parent the whole prop by its root alone. The parts carry only meshes
 * and materials; colours come from the palette, and surface textures are sized in metres to match
 * the part they cover. Callers in the scene code depend on some of the sizes and part names used
 * here.
 */
#include "world/props.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "world/surface_materials.h"

namespace kb {

namespace {

GameObject& root(Engine& engine, const std::string& name, const Vec3& position, float yaw) {
    GameObject& o = engine.create_object(name);
    o.transform().set_position(position);
    o.transform().set_euler_angles({0.0f, yaw, 0.0f});
    return o;
}

// Clamps before the cast, since converting a float outside the byte's range is undefined. The
// fraction is dropped, so 0.5 gives 127.
std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

// A blue and white chequer: the finish bay's fill.
std::shared_ptr<const PixelImage> chequer() {
    // Built on the first call and kept for the life of the program, so every finish bay shares one
    // image.
    static const auto image = [] {
        constexpr int kSize = 64;
        auto img = std::make_shared<PixelImage>(kSize, kSize);
        const Vec4 blue = rgb_hex(palette::kFinish);
        const Vec4 white = rgb_hex(0xf4f7fb);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // The image holds two squares each way, 32 pixels a side, so it repeats without a
                // seam. Pixel (40, 10) gives 1 + 0, odd, so white; (40, 40) gives 1 + 1, even, so
                // blue.
                const bool square = ((x / (kSize / 2)) + (y / (kSize / 2))) % 2 == 0;
                const Vec4 c = square ? blue : white;
                img->at(x, y) = {channel(c.x), channel(c.y), channel(c.z), 255};
            }
        }
        return std::shared_ptr<const PixelImage>(std::move(img));
    }();
    return image;
}

}  // namespace

// Position, scale and angles are local to the parent. The meshes used here are one unit across, so
// under an unscaled parent the scale is the part's size in metres.
GameObject& add_part(Engine& engine, GameObject& parent, const std::string& name,
                     std::shared_ptr<const Mesh> mesh, const Material& material,
                     const Vec3& position, const Vec3& scale, const Vec3& euler) {
    GameObject& o = engine.create_object(name, &parent);
    o.transform().set_local_position(position);
    o.transform().set_local_scale(scale);
    o.transform().set_local_euler_angles(euler);
    o.add_component<MeshRenderer>(std::move(mesh), material);
    return o;
}

Material matte_material(unsigned hex) {
    Material m = Material::colored(rgb_hex(hex));
    m.specular = 0.0f;
    return m;
}

GameObject& make_ground(Engine& engine, const Vec2& lot_size) {
    GameObject& ground = engine.create_object("Ground");
    // Grass to the horizon round the lot, in four pieces that do not overlap it (every
    // pixel of ground is then drawn once).
    constexpr float kField = 800.0f;
    // The depth of grass left on each side of the lot. A lot 36 m deep leaves 382 m, centred at 18
    // + 191 = 209, so the strip runs from 18 to 400. The lot must stay smaller than the field both
    // ways, or these sizes reach zero or turn negative.
    const float side = 0.5f * (kField - lot_size.y);
    const Material grass_across = grass_material(palette::kGrass, {kField, side});
    add_part(engine, ground, "GrassNorth", Mesh::plane(), grass_across,
             {0, 0, 0.5f * lot_size.y + 0.5f * side}, {kField, 1, side});
    add_part(engine, ground, "GrassSouth", Mesh::plane(), grass_across,
             {0, 0, -0.5f * lot_size.y - 0.5f * side}, {kField, 1, side});
    // The north and south strips already span the full field, corners included, so the east and
    // west ones are only as long as the lot.
    const float width = 0.5f * (kField - lot_size.x);
    const Material grass_beside = grass_material(palette::kGrass, {width, lot_size.y});
    add_part(engine, ground, "GrassEast", Mesh::plane(), grass_beside,
             {0.5f * lot_size.x + 0.5f * width, 0, 0}, {width, 1, lot_size.y});
    add_part(engine, ground, "GrassWest", Mesh::plane(), grass_beside,
             {-0.5f * lot_size.x - 0.5f * width, 0, 0}, {width, 1, lot_size.y});
    add_part(engine, ground, "Lot", Mesh::plane(), asphalt_material(palette::kAsphalt, lot_size),
             {0, 0, 0}, {lot_size.x, 1, lot_size.y});
    // A concrete kerb round the lot.
    const float hx = 0.5f * lot_size.x;
    const float hz = 0.5f * lot_size.y;
    // The kerb stands just outside the lot. These two runs are longer by two kerb widths of 0.3 m,
    // which fills the corners; the side runs stop at the lot's edge.
    const Material kerb_across = concrete_material(0xb8b4ab, {lot_size.x + 0.6f, 0.12f});
    const Material kerb_beside = concrete_material(0xb8b4ab, {lot_size.y, 0.12f});
    add_part(engine, ground, "KerbNorth", Mesh::box(), kerb_across, {0, 0.06f, hz + 0.15f},
             {lot_size.x + 0.6f, 0.12f, 0.3f});
    add_part(engine, ground, "KerbSouth", Mesh::box(), kerb_across, {0, 0.06f, -hz - 0.15f},
             {lot_size.x + 0.6f, 0.12f, 0.3f});
    add_part(engine, ground, "KerbEast", Mesh::box(), kerb_beside, {hx + 0.15f, 0.06f, 0},
             {lot_size.y, 0.12f, 0.3f}, {0, 90, 0});
    add_part(engine, ground, "KerbWest", Mesh::box(), kerb_beside, {-hx - 0.15f, 0.06f, 0},
             {lot_size.y, 0.12f, 0.3f}, {0, 90, 0});
    for (GameObject* child : ground.children()) {
        // Tests for a name that starts with "Kerb": only the raised stones cast shadows, not the
        // flat ground. Each child needs a MeshRenderer, which add_part gives it.
        child->get_component<MeshRenderer>()->cast_shadows = child->name().rfind("Kerb", 0) == 0;
    }
    return ground;
}

GameObject& make_parking_bay(Engine& engine, const std::string& name, const Vec3& position,
                             float yaw, const Vec2& size, bool finish) {
    GameObject& bay = root(engine, name, position, yaw);
    const float line = 0.15f;
    const float hx = 0.5f * size.x;
    const float hz = 0.5f * size.y;
    const unsigned paint = finish ? palette::kFinishLine : palette::kPaint;
    const float y = 0.01f;
    // Every line lies along its own z, so the worn edges of the paint run along its sides.
    Material side_paint = line_paint_material(paint, size.y);
    // Longer by one line width, to reach the outer edges of the side lines. A bay 2.5 m wide gets
    // an end line of 2.65 m, from -1.325 to 1.325.
    Material end_paint = line_paint_material(paint, size.x + line);
    if (finish) {
        // The finish bay's paint is reflective: a faint glow of its own keeps its outline
        // readable at night, under the parking aid's green and away from any lamp.
        const Vec4 c = rgb_hex(paint);
        side_paint.emission = end_paint.emission = Vec3(c.x, c.y, c.z) * 0.14f;
    }
    add_part(engine, bay, "LineLeft", Mesh::plane(), side_paint, {-hx, y, 0}, {line, 1, size.y});
    add_part(engine, bay, "LineRight", Mesh::plane(), side_paint, {hx, y, 0}, {line, 1, size.y});
    // Turned a quarter so that its length runs across the bay. A plain bay has no line at -z and
    // stays open there.
    add_part(engine, bay, "LineEnd", Mesh::plane(), end_paint, {0, y, hz}, {line, 1, size.x + line},
             {0, 90, 0});
    if (finish) {
        add_part(engine, bay, "LineStart", Mesh::plane(), end_paint, {0, y, -hz},
                 {line, 1, size.x + line}, {0, 90, 0});
        Material fill = matte_material(0xffffff);
        fill.texture = chequer();
        // Repeats grow with the bay, keeping the squares near 0.8 m whatever its size.
        fill.texture_scale = {size.x / 1.6f, size.y / 1.6f};
        // Lies at half the lines' height and ends at their inner edges, so the two never share a
        // plane or overlap.
        add_part(engine, bay, "Chequer", Mesh::plane(), fill, {0, y * 0.5f, 0},
                 {size.x - line, 1, size.y - line});
        // A faint column of light over the bay, seen from afar.
        Material glow = Material::colored(rgb_hex(palette::kFinish, 0.18f));
        glow.lit = false;
        // add_finish_look finds this part by the name "Glow" to hide it while the car is inside;
        // under another name it would stay lit.
        GameObject& column =
            add_part(engine, bay, "Glow", Mesh::box(), glow, {0, 0.6f, 0}, {size.x, 1.2f, size.y});
        column.get_component<MeshRenderer>()->cast_shadows = false;
    }
    for (GameObject* child : bay.children()) {
        child->get_component<MeshRenderer>()->cast_shadows = false;
    }
    return bay;
}

GameObject& make_cone(Engine& engine, const std::string& name, const Vec3& position) {
    GameObject& cone = root(engine, name, position, 0.0f);
    cone.set_tag("Barrier");
    const Material orange = matte_material(palette::kCone);
    const Material white = matte_material(palette::kPaint);
    add_part(engine, cone, "Base", Mesh::box(), orange, {0, 0.025f, 0}, {0.42f, 0.05f, 0.42f});
    // Stands on the base, from 0.05 to 0.73 m. add_piece_look scales cones from 0.42 by 0.73 by
    // 0.42, so a change of size here must be made there too.
    add_part(engine, cone, "Body", Mesh::cone(), orange, {0, 0.39f, 0}, {0.32f, 0.68f, 0.32f});
    // The reflective band, a slightly wider ring part-way up; one mesh for every cone, so that
    // all the cones of a level draw together.
    static const auto band =
        std::make_shared<const Mesh>(Mesh::make_frustum(0.5f, 0.5f * 0.74f, 12, false));
    add_part(engine, cone, "Band", band, white, {0, 0.42f, 0}, {0.245f, 0.14f, 0.245f});
    add_contact_shadow(cone, {0.72f, 0.72f}, 0.5f);
    return cone;
}

GameObject& make_wall(Engine& engine, const std::string& name, const Vec3& position, float yaw,
                      float length) {
    GameObject& wall = root(engine, name, position, yaw);
    wall.set_tag("Barrier");
    // add_piece_look divides by this height of 0.9 and thickness of 0.35 to fit a wall to its
    // piece.
    add_part(engine, wall, "Block", Mesh::box(), concrete_material(palette::kWall, {length, 0.9f}),
             {0, 0.45f, 0}, {length, 0.9f, 0.35f});
    // Red and white warning blocks along the top.
    const int blocks = std::max(1, static_cast<int>(length / 0.8f));
    // Stretches the blocks to fill the wall exactly. A 5 m wall gives 6 blocks of about 0.83 m,
    // with stripes 0, 2 and 4 centred near -2.08, -0.42 and 1.25. The minimum of one block avoids
    // a division by zero on walls under 0.8 m.
    const float step = length / static_cast<float>(blocks);
    for (int i = 0; i < blocks; i += 2) {
        const float x = -0.5f * length + step * (static_cast<float>(i) + 0.5f);
        // Covers the top 0.3 m and stands 0.01 m proud of each long side, so the faces do not
        // flicker against the block's.
        add_part(engine, wall, "Stripe" + std::to_string(i), Mesh::box(),
                 concrete_material(palette::kWallStripe, {step, 0.3f}), {x, 0.75f, 0},
                 {step, 0.3f, 0.37f});
    }
    add_contact_shadow(wall, {length + 0.4f, 0.85f}, 0.45f);
    return wall;
}

}  // namespace kb
