/*
 * Registers the fields of MeshRenderer by name, reaching into its material for the two colours.
 * The mesh itself is not registered.
 */
#include "engine/render/mesh_renderer.h"

namespace kb {

KB_REGISTER_COMPONENT(MeshRenderer) {
    c.field("castShadows", &MeshRenderer::cast_shadows)
        .field("receiveShadows", &MeshRenderer::receive_shadows)
        .field("color",
               [](const MeshRenderer& r) {
                   // Written as four numbers separated by spaces, alpha last; unlike emission,
                   // this field is given no function to set it from text.
                   const Vec4& v = r.material.color;
                   return format_float(v.x) + " " + format_float(v.y) + " " + format_float(v.z) +
                          " " + format_float(v.w);
               })
        .field(
            "emission", [](const MeshRenderer& r) { return field_to_text(r.material.emission); },
            [](MeshRenderer& r, const std::string& t) { field_from_text(t, r.material.emission); });
}

}  // namespace kb
