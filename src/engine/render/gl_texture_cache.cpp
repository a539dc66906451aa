/*
 * Turns pixel images and the glyph atlas into OpenGL textures, uploading only when something is
 * new. Images are found by address, and a weak reference beside each texture tells whether the
 * image still lives. The atlas has a single texture, refreshed when its revision or size differs
 * from the last upload. Uploads and deletions need the GL context current, the destructor's
 * included.
 */
#include "engine/render/gl_texture_cache.h"

namespace kb {

GlTextureCache::~GlTextureCache() {
    for (auto& [key, entry] : entries_) {
        glDeleteTextures(1, &entry.texture);
    }
    if (atlas_texture_ != 0) {
        glDeleteTextures(1, &atlas_texture_);
    }
}

GLuint GlTextureCache::get(const std::shared_ptr<const PixelImage>& image) {
    auto it = entries_.find(image.get());
    if (it != entries_.end()) {
        // An address alone is not enough: a new image may sit where a dead one was, so an expired
        // entry is dropped and the image uploaded afresh.
        if (!it->second.image.expired()) {
            return it->second.texture;
        }
        glDeleteTextures(1, &it->second.texture);
        entries_.erase(it);
    }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    entries_.emplace(image.get(), Entry{image, t});
    return t;
}

GLuint GlTextureCache::atlas(const GlyphAtlas& atlas) {
    if (atlas_texture_ == 0) {
        glGenTextures(1, &atlas_texture_);
        glBindTexture(GL_TEXTURE_2D, atlas_texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The remembered revision and size start at 0 and the atlas's revision at 1, so the first call
    // uploads.
    if (atlas_revision_ != atlas.revision() || atlas_size_ != atlas.size()) {
        glBindTexture(GL_TEXTURE_2D, atlas_texture_);
        // Rows are tightly packed single bytes; with alignment 4, a row of 1022 texels would be
        // read as 1024 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        atlas_revision_ = atlas.revision();
        atlas_size_ = atlas.size();
    }
    return atlas_texture_;
}

// Frees textures whose image has died and whose address get() has not met again.
void GlTextureCache::collect_garbage() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.image.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kb
