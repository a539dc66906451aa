/*
 * Uploads each mesh on its first get() and hands back the same GL objects for as long as that mesh
 * lives. Entries are keyed by the mesh's address, with a weak pointer to tell a living mesh from
 * another one later made at the same address. A draw calls get(), then bind_instances() to aim the
 * vertex array at its instances, then draws index_count indices. collect_garbage() drops entries
 * whose mesh has died.
 */
#include "engine/render/gl_mesh_cache.h"

#include <cstdint>

#include "engine/render/scene_batch.h"

namespace kb {

namespace {

// Input locations of the scene shaders: 0-2 per vertex, the rest per instance.
constexpr GLuint kColor = 3;
constexpr GLuint kEmission = 4;
constexpr GLuint kSurface = 5;
constexpr GLuint kModel = 6;    // four columns: 6 to 9
constexpr GLuint kNormal = 10;  // three columns: 10 to 12
constexpr GLuint kUvScale = 13;

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [key, entry] : entries_) {
        release(entry);
    }
}

// Entry has no destructor of its own, so this must run before an entry is erased or refilled. The
// reset puts vertex_array back to 0, which get() reads as not uploaded.
void GlMeshCache::release(Entry& entry) {
    glDeleteVertexArrays(1, &entry.vertex_array);
    glDeleteBuffers(1, &entry.vertices);
    glDeleteBuffers(1, &entry.indices);
    entry = Entry{};
}

const GlMeshCache::Entry& GlMeshCache::get(const std::shared_ptr<const Mesh>& mesh) {
    // A new key gets an empty entry here. References into an unordered_map survive rehashing, so
    // the result stays valid until its entry is erased.
    Entry& entry = entries_[mesh.get()];
    // An expired pointer locks to null, which never equals the live mesh passed in, so a reused
    // address fails this test.
    if (entry.vertex_array != 0 && entry.mesh.lock() == mesh) {
        return entry;
    }
    if (entry.vertex_array != 0) {
        release(entry);  // a mesh that died, and a new one made where it was
    }
    entry.mesh = mesh;
    entry.index_count = static_cast<GLsizei>(mesh->indices.size());
    glGenVertexArrays(1, &entry.vertex_array);
    glGenBuffers(1, &entry.vertices);
    glGenBuffers(1, &entry.indices);
    glBindVertexArray(entry.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be bound first; draws then find the
    // indices without naming the buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    auto attribute = [&](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 2, offsetof(MeshVertex, uv));
    // Locations 3 to 13 are only enabled here and set to advance once per instance; their pointers
    // come from bind_instances().
    for (GLuint i = kColor; i <= kUvScale; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
    return entry;
}

void GlMeshCache::bind_instances(const Entry& entry, GLuint instance_buffer,
                                 std::size_t first_instance) {
    glBindVertexArray(entry.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    const auto stride = static_cast<GLsizei>(sizeof(BatchInstance));
    // The draw itself names no first instance, so the offset goes into the pointers: with
    // first_instance 5, instance 0 of the draw reads the sixth record.
    const std::size_t base = first_instance * sizeof(BatchInstance);
    auto attribute = [&](GLuint index, GLint count, std::size_t offset) {
        // Each pointer captures the buffer bound to GL_ARRAY_BUFFER at this moment, so the
        // instance buffer has to be bound before.
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offset));
    };
    attribute(kColor, 4, offsetof(BatchInstance, color));
    attribute(kEmission, 3, offsetof(BatchInstance, emission));
    attribute(kSurface, 2, offsetof(BatchInstance, surface));
    // A matrix input takes one location per column: column 2 of the model goes to location 8, two
    // Vec4 into the matrix.
    for (GLuint c = 0; c < 4; ++c) {
        attribute(kModel + c, 4, offsetof(BatchInstance, model) + c * sizeof(Vec4));
    }
    for (GLuint c = 0; c < 3; ++c) {
        attribute(kNormal + c, 3, offsetof(BatchInstance, normal) + c * sizeof(Vec3));
    }
    attribute(kUvScale, 2, offsetof(BatchInstance, uv_scale));
}

void GlMeshCache::collect_garbage() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired()) {
            release(it->second);
            // erase() returns the next iterator, so the loop advances only in the other branch.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kb
