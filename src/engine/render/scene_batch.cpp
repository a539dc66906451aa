#include "engine/render/scene_batch.h"

#include <algorithm>
#include <tuple>

namespace kb {

namespace {

// Bounding radius (m) from which a piece counts as a floor the others stand on: the lot's
// ground and the places' wide pavements and yards, never a car, a wall or a building.
constexpr float kWidePiece = 15.0f;

std::shared_ptr<const PixelImage> texture_of(const Material& m) {
    return m.texture && !m.texture->empty() ? m.texture : nullptr;
}

bool is_mirrored(const DrawItem& item) {
    return glm::determinant(glm::mat3(item.model)) < 0.0f;
}

BatchInstance instance_of(const DrawItem& item) {
    const Material& m = *item.material;
    BatchInstance out;
    out.model = item.model;
    out.normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
    out.color = m.color;
    out.emission = m.emission;
    float flags = 0.0f;
    flags += m.lit ? kSurfaceLit : 0.0f;
    flags += item.receive_shadows ? kSurfaceReceivesShadows : 0.0f;
    out.surface = Vec2(m.specular, flags);
    out.uv_scale = m.texture_scale;
    return out;
}

}  // namespace

const Vec4& SceneBatch::mesh_sphere(const std::shared_ptr<const Mesh>& mesh) {
    MeshBounds& entry = mesh_bounds_[mesh.get()];
    if (entry.mesh.lock() != mesh) {
        if (mesh_bounds_.size() > 4096) {
            // Meshes come and go with the scenes: forget the ones that are gone.
            std::erase_if(mesh_bounds_, [](const auto& e) { return e.second.mesh.expired(); });
            return mesh_sphere(mesh);
        }
        const Vec3 low = mesh->bounds_min();
        const Vec3 high = mesh->bounds_max();
        const Vec3 centre = 0.5f * (low + high);
        float radius = 0.0f;
        for (const MeshVertex& v : mesh->vertices) {
            radius = std::max(radius, glm::distance(v.position, centre));
        }
        entry.mesh = mesh;
        entry.sphere = Vec4(centre, radius);
    }
    return entry.sphere;
}

void SceneBatch::build(const SceneView& view) {
    instances.clear();
    bounds.clear();
    draws.clear();

    struct Entry {
        const DrawItem* item;
        const PixelImage* texture;
        bool mirrored;
    };
    std::vector<Entry> order;
    order.reserve(view.items.size());
    for (const DrawItem& item : view.items) {
        order.push_back({&item, texture_of(*item.material).get(), is_mirrored(item)});
    }
    // Opaque items grouped by texture, then mesh; transparent ones keep their far-to-near order.
    const auto first_transparent = std::stable_partition(
        order.begin(), order.end(), [](const Entry& e) { return !e.item->transparent; });
    std::stable_sort(order.begin(), first_transparent, [](const Entry& a, const Entry& b) {
        return std::make_tuple(a.texture, a.item->mesh.get(), a.mirrored, a.item->cast_shadows) <
               std::make_tuple(b.texture, b.item->mesh.get(), b.mirrored, b.item->cast_shadows);
    });

    instances.reserve(order.size());
    for (const Entry& e : order) {
        const DrawItem& item = *e.item;
        const auto index = static_cast<std::uint32_t>(instances.size());
        instances.push_back(instance_of(item));
        const Vec4& sphere = mesh_sphere(item.mesh);
        const glm::mat3 linear(item.model);
        const float scale =
            std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
        bounds.emplace_back(Vec3(item.model * Vec4(Vec3(sphere), 1.0f)), sphere.w * scale);
        if (!draws.empty()) {
            BatchDraw& last = draws.back();
            if (last.mesh == item.mesh && last.texture.get() == e.texture &&
                last.transparent == item.transparent && last.mirrored == e.mirrored &&
                last.cast_shadows == item.cast_shadows) {
                ++last.instance_count;
                continue;
            }
        }
        draws.push_back({item.mesh, texture_of(*item.material), index, 1, item.transparent,
                         e.mirrored, item.cast_shadows});
    }
    // The rasteriser skips shading a pixel that something nearer already covers, so the
    // ground and the other wide floors go after everything that stands on them. Only the
    // order of the draws changes; each keeps its instances.
    const auto is_wide = [this](const BatchDraw& d) {
        for (std::uint32_t i = d.first_instance; i < d.first_instance + d.instance_count; ++i) {
            if (bounds[i].w > kWidePiece) {
                return true;
            }
        }
        return false;
    };
    const auto opaque_end =
        std::find_if(draws.begin(), draws.end(), [](const BatchDraw& d) { return d.transparent; });
    std::stable_partition(draws.begin(), opaque_end,
                          [&](const BatchDraw& d) { return !is_wide(d); });
}

void SceneBatch::visible_runs(const BatchDraw& draw, const Mat4& view_projection,
                              std::vector<InstanceRun>& runs, float smallest) const {
    runs.clear();
    // The eye's distance along the view (1 everywhere for an orthographic view), and how
    // much a metre grows in the view's vertical units at a distance of 1.
    const glm::mat4 rows = glm::transpose(view_projection);
    const Vec4 depth_row = rows[3];
    const float vertical = glm::length(Vec3(rows[1]));
    const bool perspective = glm::length(Vec3(depth_row)) > 0.0f;
    // The six planes of the view volume, inward, from the rows of the matrix.
    Vec4 planes[6];
    const glm::mat4& m = rows;
    for (int i = 0; i < 3; ++i) {
        planes[2 * i] = m[3] + m[i];
        planes[2 * i + 1] = m[3] - m[i];
    }
    for (Vec4& p : planes) {
        const float len = glm::length(Vec3(p));
        p = len > 0.0f ? p / len : Vec4(0, 0, 0, 1);
    }
    // Hidden instances between two visible ones that are still drawn, rather than split.
    constexpr std::uint32_t kJoinGap = 4;
    const std::uint32_t end = draw.first_instance + draw.instance_count;
    for (std::uint32_t i = draw.first_instance; i < end; ++i) {
        const Vec4& s = bounds[i];
        bool inside = true;
        for (const Vec4& p : planes) {
            if (glm::dot(Vec3(p), Vec3(s)) + p.w < -s.w) {
                inside = false;
                break;
            }
        }
        if (!inside) {
            continue;
        }
        if (smallest > 0.0f) {
            const float w = glm::dot(Vec3(depth_row), Vec3(s)) + depth_row.w;
            if ((!perspective || w > s.w) && s.w * vertical < smallest * w) {
                continue;  // a speck at this distance
            }
        }
        if (!runs.empty() && i - (runs.back().first + runs.back().count) <= kJoinGap) {
            runs.back().count = i + 1 - runs.back().first;
        } else {
            runs.push_back({i, 1});
        }
    }
}

long SceneBatch::vertices() const {
    long count = 0;
    for (const BatchDraw& d : draws) {
        count += static_cast<long>(d.mesh->vertices.size()) * d.instance_count;
    }
    return count;
}

}  // namespace kb
