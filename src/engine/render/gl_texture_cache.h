#pragma once
// Images uploaded as textures on first use and released when the image is gone, and the
// glyph atlas kept in step with its revision. Backend-only header.
#include "engine/render/gl_api.h"

#include <memory>
#include <unordered_map>

#include "engine/render/glyph_atlas.h"
#include "engine/render/pixel_image.h"

namespace kb {

class GlTextureCache {
  public:
    GlTextureCache() = default;
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;
    ~GlTextureCache();

    // Repeating, mip-mapped texture of an image.
    GLuint get(const std::shared_ptr<const PixelImage>& image);
    // The glyph atlas as a one-channel texture, re-uploaded when its texels changed.
    GLuint atlas(const GlyphAtlas& atlas);
    void collect_garbage();

  private:
    struct Entry {
        std::weak_ptr<const PixelImage> image;
        GLuint texture = 0;
    };
    std::unordered_map<const PixelImage*, Entry> entries_;
    GLuint atlas_texture_ = 0;
    unsigned atlas_revision_ = 0;
    int atlas_size_ = 0;
};

}  // namespace kb
