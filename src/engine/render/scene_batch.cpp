#include "engine/render/scene_batch.h"

#include <algorithm>

namespace kb {

void SceneBatch::build(const SceneView& view) {
    vertices.clear();
    indices.clear();
    runs.clear();
    shadow_indices.clear();

    // Opaque items grouped by texture; transparent ones keep their far-to-near order.
    std::vector<const DrawItem*> order;
    order.reserve(view.items.size());
    for (const DrawItem& item : view.items) {
        order.push_back(&item);
    }
    const auto first_transparent = std::stable_partition(
        order.begin(), order.end(), [](const DrawItem* i) { return !i->transparent; });
    std::stable_sort(order.begin(), first_transparent, [](const DrawItem* a, const DrawItem* b) {
        return a->material->texture.get() < b->material->texture.get();
    });

    for (const DrawItem* item : order) {
        const Material& m = *item->material;
        const Mesh& mesh = *item->mesh;
        const std::shared_ptr<const PixelImage> texture =
            m.texture && !m.texture->empty() ? m.texture : nullptr;
        const auto base = static_cast<std::uint32_t>(vertices.size());
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item->model)));
        const Vec4 color = m.color;
        const Vec3 emission = m.emission;
        float flags = 0.0f;
        flags += m.lit ? kSurfaceLit : 0.0f;
        flags += item->receive_shadows ? kSurfaceReceivesShadows : 0.0f;
        const Vec2 surface(m.specular, flags);
        for (const MeshVertex& v : mesh.vertices) {
            BatchVertex out;
            out.position = Vec3(item->model * Vec4(v.position, 1.0f));
            const Vec3 n = normal_matrix * v.normal;
            const float len = glm::length(n);
            out.normal = len > 0.0f ? n / len : Vec3(0, 1, 0);
            out.uv = Vec2(v.uv.x, 1.0f - v.uv.y) * m.texture_scale;
            out.color = color;
            out.emission = emission;
            out.surface = surface;
            vertices.push_back(out);
        }
        // A mirrored transform turns the triangles inside out; put them back.
        const bool mirrored = glm::determinant(glm::mat3(item->model)) < 0.0f;
        const auto first = static_cast<std::uint32_t>(indices.size());
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const std::uint32_t a = base + mesh.indices[i];
            const std::uint32_t b = base + mesh.indices[i + 1];
            const std::uint32_t c = base + mesh.indices[i + 2];
            if (mirrored) {
                indices.insert(indices.end(), {a, c, b});
            } else {
                indices.insert(indices.end(), {a, b, c});
            }
        }
        const auto count = static_cast<std::uint32_t>(indices.size()) - first;
        if (!runs.empty() && runs.back().texture == texture &&
            runs.back().transparent == item->transparent) {
            runs.back().index_count += count;
        } else {
            runs.push_back({texture, first, count, item->transparent});
        }
        if (item->cast_shadows && !item->transparent) {
            shadow_indices.insert(shadow_indices.end(), indices.begin() + first, indices.end());
        }
    }
}

}  // namespace kb
