#pragma once
// The surfaces of the world, each a small texture made in code (once, on first use, a few
// milliseconds in all) that tiles seamlessly and is multiplied with the material's colour:
// asphalt with grain and wear, painted lines with worn edges, concrete, brick, grass and the
// ribbed sides of shipping containers. Sizes are the surface's own in metres; each material
// repeats its texture so that a tile covers the same ground whatever the mesh is scaled to.
// Also the soft dark patches laid under things where they meet the ground.
#include <memory>

#include "engine/core/math_types.h"
#include "engine/render/material.h"
#include "engine/render/pixel_image.h"

namespace kb {

class GameObject;

namespace surface {
// The textures themselves (square, a power of two a side, so they mip-map down evenly).
std::shared_ptr<const PixelImage> asphalt_texture();
// Across the line in x (worn at both edges), along it in y.
std::shared_ptr<const PixelImage> line_paint_texture();
std::shared_ptr<const PixelImage> concrete_texture();
std::shared_ptr<const PixelImage> brick_texture();
std::shared_ptr<const PixelImage> grass_texture();
// Vertical ribs across x.
std::shared_ptr<const PixelImage> container_rib_texture();
// Black, opaque in the middle and fading to clear at a rounded-square edge.
std::shared_ptr<const PixelImage> contact_shadow_texture();
}  // namespace surface

// Asphalt of a lot or road, `area` metres (the plane's x and z).
Material asphalt_material(unsigned hex, const Vec2& area);
// A painted line `length` metres long along the plane's z, worn at its edges and in patches.
Material line_paint_material(unsigned hex, float length);
// Cast concrete (walls, kerbs, blocks, pillars, ramps); `area`: the face's width and height.
Material concrete_material(unsigned hex, const Vec2& area);
// Brick walls and house fronts in running bond; the bricks carry their own colour, `hex`
// tints them (white keeps the red-brown).
Material brick_material(const Vec2& area, unsigned hex = 0xffffff);
Material grass_material(unsigned hex, const Vec2& area);
// The corrugated steel of a shipping container, its ribs upright; `hex` is its paint.
Material container_rib_material(unsigned hex, const Vec2& area);
// The dark patch under something standing on the ground: `darkness` at its middle (0..1).
Material contact_shadow_material(float darkness);

// Lays a contact shadow of `footprint` metres (x, z) flat under `parent`'s origin, a little
// over the ground and its paint; it casts no shadow of its own.
GameObject& add_contact_shadow(GameObject& parent, const Vec2& footprint, float darkness);

}  // namespace kb
