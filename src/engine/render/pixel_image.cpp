/*
 * Creates RGBA images in memory and moves them to and from files through the stb libraries. Both
 * directions report failure through the return value, with the reason in an optional string.
 */
#include "engine/render/pixel_image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kb {

// Negative sizes become 0, so -3 by 2 holds no pixels and counts as empty. The pixel count uses
// the clamped members, which are declared before pixels_.
PixelImage::PixelImage(int width, int height, Rgba8 fill)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

namespace {

// Called by stb with pieces of the encoded file. It cannot return a failure, so write_png checks
// the stream's error flag afterwards.
void write_to_file(void* context, void* data, int size) {
    auto* file = static_cast<std::FILE*>(context);
    std::fwrite(data, 1, static_cast<std::size_t>(size), file);
}

}  // namespace

bool PixelImage::write_png(const std::filesystem::path& path, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = "cannot write " + path.string() + ": " + why;
        }
        return false;
    };
    if (empty()) {
        return fail("the image is empty");
    }
    // Written through our own FILE so that the reason for a failure can be reported.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return fail(std::strerror(errno));
    }
    const int ok =
        stbi_write_png_to_func(write_to_file, file, width_, height_, 4, pixels_.data(), width_ * 4);
    // Read before fclose, after which the stream may not be touched. Closing flushes buffered
    // data, so it can fail by itself.
    const bool write_failed = std::ferror(file) != 0;
    const bool close_failed = std::fclose(file) != 0;
    if (ok == 0 || write_failed || close_failed) {
        std::error_code ignored;
        // Leaves no partial PNG behind; the error_code overload keeps a failed removal from
        // throwing.
        std::filesystem::remove(path, ignored);
        return fail(write_failed || close_failed ? std::strerror(errno) : "PNG encoding failed");
    }
    return true;
}

std::optional<PixelImage> PixelImage::load_png(const std::filesystem::path& path,
                                               std::string* error) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The 4 asks for RGBA output, while channels receives the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        if (error != nullptr) {
            *error = "cannot read " + path.string() + ": " + stbi_failure_reason();
        }
        return std::nullopt;
    }
    PixelImage image(w, h);
    // Relies on Rgba8 being four bytes in the decoder's r, g, b, a order.
    std::memcpy(image.pixels_.data(), data, static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace kb
