#pragma once
// Draws a mesh with a material at its object's transform.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace kb {

class MeshRenderer : public Component {
    KB_COMPONENT(MeshRenderer)
  public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, Material material)
        : mesh(std::move(mesh)), material(std::move(material)) {}

    std::shared_ptr<const Mesh> mesh;
    Material material;
    bool cast_shadows = true;
    bool receive_shadows = true;
};

}  // namespace kb
