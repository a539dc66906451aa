#include "world/car_models.h"

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "world/props.h"

namespace kb {

// Masses and body boxes are what the levels are proven with; only the shapes are looks.
const CarModel kCarModels[kCarModelCount] = {
    {"car1",
     "Hatchback",
     1150.0f,
     {1.75f, 1.05f, 4.0f},
     {0.16f, 0.45f, 0.85f, 1.0f},
     {0.52f, 0.5f, -0.2f, 0.86f, false, false, false}},
    {"car2",
     "Saloon",
     1300.0f,
     {1.8f, 1.1f, 4.4f},
     {0.95f, 0.78f, 0.12f, 1.0f},
     {0.6f, 0.42f, -0.04f, 0.82f, true, false, true}},
    {"car3",
     "Estate",
     1420.0f,
     {1.85f, 1.15f, 4.6f},
     {0.92f, 0.94f, 0.96f, 1.0f},
     {0.55f, 0.7f, -0.13f, 0.9f, false, true, false}},
    {"car4",
     "Van",
     1500.0f,
     {1.9f, 1.35f, 4.7f},
     {0.22f, 0.6f, 0.36f, 1.0f},
     {0.42f, 0.8f, -0.08f, 0.94f, false, false, true}},
};

namespace {

GameObject& part(GameObject& parent, const std::string& name, const Material& material,
                 const Vec3& position, const Vec3& scale) {
    return add_part(parent.engine(), parent, name, Mesh::box(), material, position, scale);
}

Material glowing(unsigned hex, const Vec3& emission) {
    Material m = Material::colored(rgb_hex(hex));
    m.emission = emission;
    return m;
}

}  // namespace

void add_car_model_look(GameObject& car, const CarModel& model, float floor) {
    GameObject& look = car.engine().create_object("Look", &car);
    const CarShape& s = model.shape;
    Material body = Material::colored(model.paint);
    body.specular = 0.35f;
    Material glass = Material::colored(rgb_hex(palette::kGlass));
    glass.specular = 0.6f;
    const Material trim = matte_material(0x2b2f35);
    const float w = model.body.x;
    const float h = model.body.y;
    const float l = model.body.z;
    const float lower = s.lower * h;
    // The lower body sits a little inside the wheels, so the tyres show from behind.
    const float sill = 0.12f;
    part(look, "Body", body, {0, floor + sill + 0.5f * (lower - sill), 0},
         {0.9f * w, lower - sill, l});
    const float cabin_h = h - lower;
    const float cabin_l = s.cabin_length * l;
    const float cabin_z = s.cabin_offset * l;
    const float cabin_w = s.cabin_width * w;
    const float cabin_y = floor + lower + 0.5f * cabin_h;
    part(look, "Cabin", body, {0, cabin_y, cabin_z}, {cabin_w, cabin_h, cabin_l});
    part(look, "Windscreen", glass, {0, cabin_y, cabin_z + 0.5f * cabin_l + 0.01f},
         {cabin_w - 0.1f * w, 0.75f * cabin_h, 0.04f});
    part(look, "RearWindow", glass, {0, cabin_y, cabin_z - 0.5f * cabin_l - 0.01f},
         {cabin_w - 0.1f * w, 0.7f * cabin_h, 0.04f});
    for (float side : {-1.0f, 1.0f}) {
        part(look, "SideWindow", glass, {side * (0.5f * cabin_w + 0.005f), cabin_y, cabin_z},
             {0.04f, 0.7f * cabin_h, 0.9f * cabin_l});
        part(look, "Headlight", glowing(0xfff6d8, {0.35f, 0.33f, 0.25f}),
             {side * 0.34f * w, floor + 0.65f * lower, 0.5f * l + 0.01f}, {0.2f * w, 0.12f, 0.04f});
        part(look, "TailLamp", matte_material(0x7a1212),
             {side * 0.38f * w, floor + 0.7f * lower, -0.5f * l - 0.01f}, {0.16f * w, 0.1f, 0.03f});
        if (s.side_stripe) {
            part(look, "Stripe", matte_material(palette::kPaint),
                 {side * 0.455f * w, floor + 0.6f * lower, 0}, {0.02f, 0.08f, 0.96f * l});
        }
        if (s.roof_rails) {
            part(look, "RoofRail", trim, {side * 0.38f * cabin_w, floor + h + 0.04f, cabin_z},
                 {0.05f, 0.08f, 0.92f * cabin_l});
        }
    }
    if (s.spoiler) {
        part(look, "Spoiler", trim, {0, floor + lower + 0.12f, -0.47f * l},
             {0.85f * w, 0.05f, 0.3f});
        for (float side : {-1.0f, 1.0f}) {
            part(look, "SpoilerPost", trim, {side * 0.3f * w, floor + lower + 0.05f, -0.47f * l},
                 {0.05f, 0.12f, 0.1f});
        }
    }
}

}  // namespace kb
