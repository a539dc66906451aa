#pragma once
// Meshes uploaded to the GPU once, on their first frame, into buffers that stay until the
// mesh is gone: its vertices, its triangles and a vertex array that reads them together with
// a buffer of instances. Backend-only header.
#include "engine/render/gl_api.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "engine/render/mesh.h"

namespace kb {

class GlMeshCache {
  public:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        GLuint vertex_array = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei index_count = 0;
    };

    GlMeshCache() = default;
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;
    ~GlMeshCache();

    // The mesh's buffers, made on first use. Its vertex array reads the per-instance inputs
    // from whatever buffer bind_instances names.
    const Entry& get(const std::shared_ptr<const Mesh>& mesh);
    // Binds the entry's vertex array with its instances starting `first_instance` instances
    // into `instance_buffer` (a buffer of BatchInstance).
    static void bind_instances(const Entry& entry, GLuint instance_buffer,
                               std::size_t first_instance);
    // Frees the buffers of meshes that no longer exist.
    void collect_garbage();
    std::size_t size() const { return entries_.size(); }

  private:
    static void release(Entry& entry);
    std::unordered_map<const Mesh*, Entry> entries_;
};

}  // namespace kb
